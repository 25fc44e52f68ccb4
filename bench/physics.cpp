// Physics step cost: 500 boxes falling onto shelves, stepped through the
// engine (frame loop, components, transform sync, contact events) against
// the same bodies stepped in a plain simulation world, in the same run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include "bench/support/BenchGoal.h"
#include "bench/support/PlainBulletWorld.h"

namespace {

using bench::Median;

constexpr int kBoxes = 500;
constexpr int kSteps = 150;  // 3 s: the fall, the landing and most of the settling
constexpr float kStep = 0.02f;
constexpr float kBox = 0.4f;

struct Piece {
  engine::Vector3 position;
  engine::Vector3 size;
  engine::Quaternion rotation{1, 0, 0, 0};
};

// Shelving: units of three boards with two sides in a 5 x 2 grid, on a floor.
std::vector<Piece> Shelves() {
  std::vector<Piece> out;
  out.push_back({{0, -0.5f, 0}, {60, 1, 60}});
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 5; ++col) {
      const engine::Vector3 base{static_cast<float>(col) * 5.0f - 10.0f, 0, static_cast<float>(row) * 4.0f - 2.0f};
      for (int level = 0; level < 3; ++level)
        out.push_back({base + engine::Vector3(0, 0.6f + static_cast<float>(level), 0), {4, 0.1f, 1.5f}});
      for (int side : {-1, 1})
        out.push_back({base + engine::Vector3(static_cast<float>(side) * 2.05f, 1.5f, 0), {0.1f, 3, 1.5f}});
    }
  }
  return out;
}

// Boxes in layers above the shelves, each slightly turned.
std::vector<Piece> Boxes() {
  std::vector<Piece> out;
  for (int i = 0; i < kBoxes; ++i) {
    const int col = i % 25, row = (i / 25) % 5, layer = i / 125;
    const engine::Vector3 p{static_cast<float>(col) * 0.95f - 11.5f, 4.0f + static_cast<float>(layer) * 0.6f,
                            static_cast<float>(row) * 1.4f - 2.8f};
    out.push_back({p, {kBox, kBox, kBox}, engine::EulerDegrees({3.0f * static_cast<float>(i % 7), 11.0f * static_cast<float>(i % 5), 0})});
  }
  return out;
}

// The margin the engine gives a box collider of these half extents.
float MarginFor(const engine::Vector3& half) { return std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})); }

double EngineRun() {
  engine::ResetEngine();
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Time::SetClock(clock);
  for (const Piece& p : Shelves()) {
    engine::GameObject* go = engine::GameObject::Create("shelf");
    go->transform()->SetPositionAndRotation(p.position, p.rotation);
    go->AddComponent<engine::BoxCollider>()->SetSize(p.size);
  }
  for (const Piece& p : Boxes()) {
    engine::GameObject* go = engine::GameObject::Create("box");
    go->transform()->SetPositionAndRotation(p.position, p.rotation);
    go->AddComponent<engine::BoxCollider>()->SetSize(p.size);
    go->AddComponent<engine::Rigidbody>()->SetAngularDrag(0);
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) {
    clock->Advance(kStep);
    engine::Runtime::Get().RunFrame();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  engine::ResetEngine();
  return seconds;
}

double PlainRun() {
  bench::PlainBulletWorld world;
  auto add = [&](const Piece& p, float mass) {
    const engine::Vector3 half = p.size * 0.5f;
    // Normalised as the engine hands rotations on, so both sides simulate the same bits.
    world.Insert(world.AddBox(half, p.position, glm::normalize(p.rotation), mass, MarginFor(half)));
  };
  for (const Piece& p : Shelves()) add(p, 0);
  for (const Piece& p : Boxes()) add(p, 1);
  return world.Step(kSteps, kStep);
}

std::vector<double> gEngine, gPlain, gRatio;  // per step, seconds; and engine / plain per pair

// One pair per iteration: both sides run the same episode back to back (in
// alternating order), so load changes on a shared machine hit both alike.
void BM_PhysicsStepPair(benchmark::State& state) {
  for (auto _ : state) {
    double engineSeconds = 0, plainSeconds = 0;
    if (gRatio.size() % 2 == 0) {
      plainSeconds = PlainRun();
      engineSeconds = EngineRun();
    } else {
      engineSeconds = EngineRun();
      plainSeconds = PlainRun();
    }
    gEngine.push_back(engineSeconds / kSteps);
    gPlain.push_back(plainSeconds / kSteps);
    gRatio.push_back(engineSeconds / plainSeconds);
    state.SetIterationTime(engineSeconds / kSteps);
  }
  state.counters["plain_us_per_step"] = Median(gPlain) * 1e6;
  state.counters["engine_over_plain"] = Median(gRatio);
}
BENCHMARK(BM_PhysicsStepPair)->UseManualTime()->Iterations(15)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const char* const goal = "physics_step";
  if (bench::ListGoalsIfAsked(argc, argv, {goal})) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (gRatio.empty()) {
    bench::PrintNotMeasured(goal, "<= 1.2");
    return 0;
  }
  const double ratio = Median(gRatio);
  std::printf("physics step, medians per step over %zu pairs: engine %.1f us, plain %.1f us\n", gRatio.size(),
              Median(gEngine) * 1e6, Median(gPlain) * 1e6);
  bench::PrintGoal(goal, bench::Figure("%.3f", ratio), "<= 1.2", ratio <= 1.2);
  return 0;
}
