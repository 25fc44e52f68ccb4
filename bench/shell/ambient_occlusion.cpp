// Frame time at 1280x720 of a warehouse-like scene (a floor, rows of boxes)
// drawn through the engine with the ambient-occlusion camera effect against
// the same scene without it, in the same window. Both end each frame by
// waiting for the GPU. Run under tools/with-xvfb.sh (llvmpipe).
//
// The quality level is one without multisampling: the engine multisamples
// off-screen targets at the levels that ask for it, so at those the effect's
// frame would also pay for anti-aliasing the whole scene, which the frame
// without an effect never does. The figure is the pass itself.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "bench/support/BenchGoal.h"
#include "bench/support/BenchWindow.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/window/Display.h"
#include "shell/fidelity/SSAO_GI_VIBRANCE.h"

namespace {

using namespace engine;

constexpr double GOAL_RATIO = 1.5;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
const char* const WITH_EFFECT = "BM_FrameWithAmbientOcclusion";
const char* const WITHOUT_EFFECT = "BM_FrameWithoutAmbientOcclusion";

VeltoEngine::SSAO_GI_VIBRANCE* gEffect = nullptr;

void BuildScene() {
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  auto* camera = camGo->AddComponent<Camera>();
  camera->SetClearFlags(ECameraClearFlags::SOLID_COLOR);
  camera->SetBackgroundColor(Color(0.2f, 0.2f, 0.25f, 1));
  camGo->transform()->SetPosition({0, 14, -14});
  camGo->transform()->LookAt({0, 0, 2});
  Material* floorMaterial = Material::Create("Standard", "Floor");
  floorMaterial->SetColor(Color(0.6f, 0.6f, 0.6f, 1));
  Material* boxMaterial = Material::Create("Standard", "Box");
  boxMaterial->SetColor(Color(0.8f, 0.5f, 0.2f, 1));
  GameObject* floor = CreatePrimitive(EPrimitiveType::PLANE);
  floor->transform()->SetLocalScale({4, 1, 4});
  floor->GetComponent<MeshRenderer>()->SetSharedMaterial(floorMaterial);
  for (int i = 0; i < 120; ++i) {
    GameObject* box = CreatePrimitive(EPrimitiveType::CUBE);
    box->transform()->SetPosition({static_cast<float>(i % 12) * 1.5f - 8.0f, 0.5f + static_cast<float>(i / 60),
                                   static_cast<float>((i / 12) % 5) * 2.5f - 4.0f});
    box->GetComponent<MeshRenderer>()->SetSharedMaterial(boxMaterial);
  }
  gEffect = camGo->AddComponent<VeltoEngine::SSAO_GI_VIBRANCE>();
}

void RunFrames(benchmark::State& state, bool effect) {
  gEffect->SetEnabled(effect);
  Runtime::Get().RunFrame();  // the switch's own work outside the timing
  for (auto _ : state) {
    Runtime::Get().RunFrame();
    glFinish();
  }
}

void BM_FrameWithAmbientOcclusion(benchmark::State& state) { RunFrames(state, true); }
void BM_FrameWithoutAmbientOcclusion(benchmark::State& state) { RunFrames(state, false); }

BENCHMARK(BM_FrameWithAmbientOcclusion)->Name(WITH_EFFECT)->UseRealTime()->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutAmbientOcclusion)->Name(WITHOUT_EFFECT)->UseRealTime()->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"ambient_occlusion_frame"})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  if (!bench::OpenBenchWindow("bench_ambient_occlusion", WIDTH, HEIGHT)) {
    std::printf("goal ambient_occlusion_frame: not measured, no display (run under tools/with-xvfb.sh) (goal <= %.1f) missed\n",
                GOAL_RATIO);
    return 0;
  }
  Log::SetEchoToStderr(false);
  QualitySettings::SetQualityLevel(QualitySettings::IndexOf("Medium"));
  BuildScene();
  Runtime::Get().RunFrame();  // first uploads and shader builds outside the timing

  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The effect's off-screen targets go while the window's context lives.
  ResetEngine();
  Display::Close();

  bench::PrintRatioGoal("ambient_occlusion_frame", reporter, WITH_EFFECT, WITHOUT_EFFECT, GOAL_RATIO);
  return 0;
}
