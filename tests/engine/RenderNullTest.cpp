/*
 * Steps whole frames without a window and reads the results from the frame statistics, the
 * renderers' visibility flags, the log and a recording post effect. Each test sets up cameras and
 * content first, then steps, since draws, lines, screenshots and immediate geometry are queued and
 * dealt with by the next frame. The statistics describe the last frame alone, so they are read
 * after the step they belong to. The effect's call order is static and is therefore emptied before
 * each test.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImmediateBatch.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostEffect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

// Draws the frame through a material and notes what it was given.
class RecordingEffect : public PostEffect {
 public:
  // A null destination stands for the screen. The sizes are copied out here, so the tests need not
  // touch the source texture after the frame.
  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
    ++calls;
    sourceSize = source ? Vector2(source->width(), source->height()) : Vector2(0);
    sourceHasDepth = source && source->hasDepth();
    destinationWasScreen = destination == nullptr;
    // The camera's object name identifies who drew, as the effect sits on the camera's own game
    // object.
    order.push_back(gameObject()->GetName());
    Graphics::Blit(source, destination, material);
  }
  // Shared by all instances, so that effects on different cameras write into one sequence. It
  // outlives a test, hence the clearing in SetUp.
  static inline std::vector<std::string> order;
  // May stay null; the blit is still made and counted then.
  Material* material = nullptr;
  int calls = 0;
  Vector2 sourceSize{0};
  bool sourceHasDepth = false;
  bool destinationWasScreen = false;
};

class RenderNullTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RecordingEffect::order.clear();
  }
  Camera* MakeCamera(const std::string& name = "Camera") {
    GameObject* go = GameObject::Create(name);
    return go->AddComponent<Camera>();
  }
  MeshRenderer* Box(const Vector3& at, int layer = 0) {
    GameObject* go = CreatePrimitive(EPrimitiveType::CUBE);
    go->transform()->SetPosition(at);
    go->SetLayer(layer);
    return go->GetComponent<MeshRenderer>();
  }
};

TEST_F(RenderNullTest, HeadlessFramesDrawWhatTheCameraSeesOnItsLayers) {
  ASSERT_TRUE(RenderSystem::isHeadless());
  Camera* cam = MakeCamera();
  MeshRenderer* ahead = Box({0, 0, 10});
  MeshRenderer* behind = Box({0, 0, -10});
  MeshRenderer* hiddenLayer = Box({1, 0, 10}, 9);
  MeshRenderer* disabled = Box({-1, 0, 10});
  disabled->SetEnabled(false);
  // Clears bit 9 and leaves the other layers on.
  cam->SetCullingMask(~(1 << 9));
  StepFrame();
  const RenderStats& stats = RenderSystem::LastFrameStats();
  EXPECT_EQ(stats.camerasRendered, 1);
  // Of the four boxes one is drawn and one is culled; the disabled box and the one on the masked
  // layer appear in neither count.
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.renderersCulled, 1);  // the one behind; other layers are not even considered
  EXPECT_TRUE(ahead->isVisible());
  EXPECT_FALSE(behind->isVisible());
  EXPECT_FALSE(hiddenLayer->isVisible());
  EXPECT_FALSE(disabled->isVisible());

  // Destroyed renderers leave the frame; a camera seeing layer 31 works.
  Destroy(ahead->gameObject());
  Box({0, 0, 5}, 31);
  // All 32 bits are set, including the sign bit that layer 31 uses. The box on layer 9 is now seen
  // as well, so it and the new box make the two draws expected below.
  cam->SetCullingMask(-1);
  // Destroy, unlike DestroyImmediate, may let the object live on into the current frame, so the
  // second frame is the one measured.
  StepFrame();
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, 2);
}

TEST_F(RenderNullTest, CamerasDrawInDepthOrderAndAnEmptyViewportIsSkipped) {
  Camera* late = MakeCamera("late");
  Camera* early = MakeCamera("early");
  Camera* empty = MakeCamera("empty");
  late->SetDepth(5);
  early->SetDepth(-2);
  // The third value is the width; zero leaves no area to draw into, and the camera's effect must
  // not run either.
  empty->SetRect({0.5f, 0.5f, 0, 0.5f});
  // The cameras were created with the later one first, so the expected order can only come from
  // their depths.
  for (Camera* c : {late, early, empty}) c->gameObject()->AddComponent<RecordingEffect>();
  StepFrame();
  EXPECT_EQ(RecordingEffect::order, (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(RenderSystem::LastFrameStats().camerasRendered, 2);
}

TEST_F(RenderNullTest, PostEffectGetsAnOffscreenFrameWithDepthEveryFrame) {
  Screen::SetResolution(640, 480, false);
  Camera* cam = MakeCamera();
  // Half of 640 by the full 480 gives the 320 by 480 source expected below.
  cam->SetRect({0, 0, 0.5f, 1});
  auto* effect = cam->gameObject()->AddComponent<RecordingEffect>();
  effect->material = Material::Create(Shader::Find("Hidden/BlitCopy"));
  StepFrames(3);
  EXPECT_EQ(effect->calls, 3);
  EXPECT_EQ(effect->sourceSize, Vector2(320, 480));
  EXPECT_TRUE(effect->sourceHasDepth);
  EXPECT_TRUE(effect->destinationWasScreen);
  // One, not three, because the count covers just the last of the three frames.
  EXPECT_EQ(RenderSystem::LastFrameStats().blits, 1);

  // Only the first enabled effect on the camera runs; disabled, none runs.
  auto* second = cam->gameObject()->AddComponent<RecordingEffect>();
  StepFrame();
  EXPECT_EQ(effect->calls, 4);
  EXPECT_EQ(second->calls, 0);
  // Disabling the first effect hands the frame to the second, which had been passed over until
  // now.
  effect->SetEnabled(false);
  StepFrame();
  EXPECT_EQ(second->calls, 1);
  second->SetEnabled(false);
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().blits, 0);
}

TEST_F(RenderNullTest, BlitThroughAFailedShaderStillCopies) {
  Camera* cam = MakeCamera();
  auto* effect = cam->gameObject()->AddComponent<RecordingEffect>();
  Shader::Register("Test/Broken", "not glsl", "not glsl");
  Shader* bad = Shader::Find("Test/Broken");
  bad->MarkUnsupported("refused");
  Material* failed = Material::Create(bad);
  effect->material = failed;
  StepFrame();
  // The copy goes ahead although the material's shader is marked unsupported, so a bad effect does
  // not cost the camera its picture.
  EXPECT_EQ(RenderSystem::LastFrameStats().blits, 1);
  EXPECT_EQ(log().Count(LogType::Error), 1u);  // the shader's failure, logged once
  // A shader already marked stays silent, which keeps a failure from filling the log.
  bad->MarkUnsupported("again");
  EXPECT_EQ(log().Count(LogType::Error), 1u);
}

TEST_F(RenderNullTest, ScreenshotsWithoutAScreenReportFailure) {
  MakeCamera();
  const std::string path = (dataFolder() / "shot.png").string();
  std::vector<std::pair<std::string, bool>> results;
  ScreenCapture::captured().Add([&](const std::string& p, bool ok) { results.emplace_back(p, ok); });
  // This merely queues the request; the frame takes it up and reports through the event, here with
  // false.
  ScreenCapture::CaptureScreenshot(path);
  EXPECT_EQ(ScreenCapture::pendingCount(), 1);
  StepFrame();
  EXPECT_EQ(ScreenCapture::pendingCount(), 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], std::make_pair(path, false));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(log().Contains(LogType::Warning, "No screen to capture when headless"));
  // The direct variant has no event to report through and returns an empty image.
  EXPECT_TRUE(ScreenCapture::CaptureScreenshotAsImage().IsEmpty());
}

TEST_F(RenderNullTest, DebugLinesLastOneFrameOrTheirDurationAndGizmosWaitToBeShown) {
  MakeCamera();
  DebugLines::Add({0, 0, 0}, {1, 0, 0}, Color::Red());
  // The last argument is the line's life in seconds; the red line has none and goes after one
  // frame.
  DebugLines::Add({0, 0, 0}, {0, 1, 0}, Color::Green(), 0.5f);
  DebugLines::AddGizmo({0, 0, 0}, {0, 0, 1}, Color::Blue());
  EXPECT_EQ(DebugLines::Lines().size(), 3u);
  StepFrame();
  // The lines and (until gizmos are on) nothing else were drawn.
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, 1);
  // The gizmo line is gone too, although it was not shown: being hidden does not keep it waiting
  // in the list.
  ASSERT_EQ(DebugLines::Lines().size(), 1u);
  EXPECT_EQ(DebugLines::Lines()[0].color, Color::Green());
  // Together with the frame already stepped this passes the half second.
  StepSeconds(0.6);
  EXPECT_TRUE(DebugLines::Lines().empty());
}

TEST_F(RenderNullTest, ImmediateGeometryFollowsTheMatrixStack) {
  Material* m = Material::Create("DebugDrawShader");
  m->SetColor(Color::Red());
  ImmediateBatch::PushMatrix();
  // Scale is applied before translation, so the third corner (1,1,0) becomes (2,2,0) and then
  // (12,2,0).
  ImmediateBatch::MultMatrix(TRS({10, 0, 0}, IdentityRotation(), {2, 2, 2}));
  ImmediateBatch::Begin(EImmediateMode::QUADS, m);
  // Four vertices complete one quad and the fifth starts another that is never finished.
  for (const Vector3& v : {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), Vector3(9, 9, 9)})
    ImmediateBatch::Vertex(v);
  ImmediateBatch::End();
  ImmediateBatch::PopMatrix();
  m->SetColor(Color::Blue());  // later changes do not recolour what was emitted
  // One pop too many: it warns and leaves the identity matrix in place.
  ImmediateBatch::PopMatrix();
  EXPECT_TRUE(log().Contains(LogType::Warning, "PopMatrix without a matching PushMatrix"));

  ASSERT_EQ(ImmediateBatch::Pending().size(), 1u);
  const auto& batch = ImmediateBatch::Pending()[0];
  EXPECT_EQ(batch.color, Color::Red());
  ASSERT_EQ(batch.vertices.size(), 4u);  // the incomplete fifth vertex is dropped
  EXPECT_EQ(batch.vertices[2], Vector3(12, 2, 0));
  EXPECT_EQ(ImmediateBatch::matrix(), Matrix4x4(1.0f));
  MakeCamera();
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, 1);
  EXPECT_TRUE(ImmediateBatch::Pending().empty());
}

TEST_F(RenderNullTest, AHeadlessFrameThatCollectsNothingStillRunsCamerasEffectsAndQueues) {
  Camera* cam = MakeCamera();
  auto* effect = cam->gameObject()->AddComponent<RecordingEffect>();
  MeshRenderer* ahead = Box({0, 0, 10});
  Graphics::DrawMesh(ahead->GetComponent<MeshFilter>()->sharedMesh(), Matrix4x4(1.0f), Material::DefaultUnlit(), 0);
  DebugLines::Add({0, 0, 0}, {1, 0, 0}, Color::Red());
  // From here a frame still runs its cameras and effects but gathers no renderers, queued meshes
  // or lines.
  RenderSystem::SetHeadlessCollects(false);
  StepFrame();
  const RenderStats& stats = RenderSystem::LastFrameStats();
  EXPECT_EQ(stats.camerasRendered, 1);
  EXPECT_EQ(stats.drawCalls, 0);
  EXPECT_EQ(stats.blits, 1);
  EXPECT_EQ(effect->calls, 1);
  EXPECT_FALSE(ahead->isVisible());
  // What the frame skipped is not left over for a later one.
  EXPECT_TRUE(RenderSystem::QueuedMeshDraws().empty());
  EXPECT_TRUE(DebugLines::Lines().empty());

  RenderSystem::SetHeadlessCollects(true);
  StepFrame();
  // Just the box. A mesh or line left over from the skipped frame would raise the count.
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, 1);
  EXPECT_TRUE(ahead->isVisible());

  // The engine's reset brings the gathering back.
  RenderSystem::SetHeadlessCollects(false);
  RenderSystem::Reset();
  EXPECT_TRUE(RenderSystem::headlessCollects());
}

}  // namespace
