/*
 * Tests the queue behind Graphics::DrawMesh. A call stores a mesh, matrix, material, layer and
 * optional camera; the next StepFrame draws the entry once for each camera that accepts it and
 * leaves the queue empty. The tests look at both ends: QueuedDrawsForTests before the frame and
 * LastFrameQueuedDrawsForTests after it. The second list describes one frame only, so it has to be
 * read before StepFrame is called again.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

class RenderDrawMeshTest : public engine::testing::EngineTest {
 protected:
  // The default mask of -1 has all 32 bits set, so such a camera takes every layer.
  Camera* MakeCamera(const std::string& name, int cullingMask = -1) {
    Camera* camera = GameObject::Create(name)->AddComponent<Camera>();
    camera->SetCullingMask(cullingMask);
    return camera;
  }
  // Names of the cameras that drew a queued mesh last frame, in drawing order.
  static std::vector<std::string> DrawnBy() {
    // There is one entry per camera and mesh, so one mesh seen by two cameras gives two names. The
    // cameras must still be alive here, since their names are read now.
    std::vector<std::string> names;
    for (const Graphics::DrawnQueuedMesh& d : Graphics::LastFrameQueuedDrawsForTests())
      names.push_back(d.camera->gameObject()->GetName());
    return names;
  }
  void SetUp() override {
    EngineTest::SetUp();
    mesh = MeshPrimitives::CreateBox();
    material = Material::Create("Standard");
  }
  Mesh* mesh = nullptr;
  Material* material = nullptr;
};

TEST_F(RenderDrawMeshTest, AQueuedMeshIsDrawnInTheNextFrameOnly) {
  MakeCamera("cam");
  StepFrame();
  // The scene's own draws are the baseline; the checks below then count just the queued mesh.
  const int sceneDraws = RenderSystem::LastFrameStats().drawCalls;

  const Matrix4x4 placed = TRS({1, 2, 30}, IdentityRotation(), {2, 2, 2});
  Graphics::DrawMesh(mesh, placed, material, 0);
  ASSERT_EQ(Graphics::QueuedDrawsForTests().size(), 1u);
  EXPECT_EQ(Graphics::QueuedDrawsForTests()[0].matrix, placed);

  // Drawn even far outside the view: the queue is not culled by the frustum.
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, sceneDraws + 1);
  ASSERT_EQ(Graphics::LastFrameQueuedDrawsForTests().size(), 1u);
  // This refers into last frame's list, so it is used up before the next StepFrame empties that
  // list.
  const QueuedMeshDraw& drawn = Graphics::LastFrameQueuedDrawsForTests()[0].draw;
  EXPECT_EQ(drawn.mesh, mesh);
  EXPECT_EQ(drawn.material, material);
  EXPECT_EQ(drawn.matrix, placed);
  EXPECT_TRUE(Graphics::QueuedDrawsForTests().empty());

  // Nothing was queued again, so the count falls back to the baseline.
  StepFrame();
  EXPECT_EQ(RenderSystem::LastFrameStats().drawCalls, sceneDraws);
  EXPECT_TRUE(Graphics::LastFrameQueuedDrawsForTests().empty());
}

TEST_F(RenderDrawMeshTest, CamerasTakeQueuedMeshesOnTheirLayersOrTheOneNamed) {
  Camera* all = MakeCamera("all");
  // The mask ~(1 << 9) clears bit 9 alone: this camera takes every layer except 9, while the next
  // one takes nothing but 9.
  MakeCamera("not9", ~(1 << 9));
  Camera* only9 = MakeCamera("only9", 1 << 9);
  // Depth fixes the drawing order, lower first, which the order of names below relies on.
  all->SetDepth(0);
  only9->SetDepth(1);

  Graphics::DrawMesh(mesh, Matrix4x4(1.0f), material, 9);
  StepFrame();
  EXPECT_EQ(DrawnBy(), (std::vector<std::string>{"all", "only9"}));

  // The camera "all" also takes layer 9, so its absence below shows that naming a camera shuts out
  // the others.
  Graphics::DrawMesh(mesh, Matrix4x4(1.0f), material, 9, only9);
  Graphics::DrawMesh(mesh, Matrix4x4(1.0f), material, 0, only9);  // named, but not on its layers
  StepFrame();
  EXPECT_EQ(DrawnBy(), (std::vector<std::string>{"only9"}));

  // A named camera destroyed before the frame takes its draw with it.
  Graphics::DrawMesh(mesh, Matrix4x4(1.0f), material, 9, only9);
  // The camera "all" is still there and takes layer 9, so an empty result also shows that the draw
  // is not handed to another camera.
  DestroyImmediate(only9->gameObject());
  StepFrame();
  EXPECT_TRUE(DrawnBy().empty());
}

TEST_F(RenderDrawMeshTest, BadDrawsAreRefusedWithAnError) {
  MakeCamera("cam");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Matrix4x4 withNan(1.0f), withInf(1.0f);
  // One bad element is enough to refuse a matrix, whether off the diagonal as here or on it as in
  // the next line.
  withNan[3][0] = nan;
  withInf[1][1] = inf;
  struct Case {
    const char* what;
    Mesh* mesh;
    const Material* material;
    Matrix4x4 matrix;
    int layer;
    int submesh;
    const char* message;
  };
  // Each row is valid except for one argument, so the error can come from nothing else. The box
  // has a single submesh, which makes index 1 the first one out of range.
  const std::vector<Case> cases = {
      {"no mesh", nullptr, material, Matrix4x4(1.0f), 0, 0, "the mesh is missing"},
      {"no material", mesh, nullptr, Matrix4x4(1.0f), 0, 0, "the material is missing"},
      {"submesh past the end", mesh, material, Matrix4x4(1.0f), 0, 1, "submesh 1 is out of range"},
      {"negative submesh", mesh, material, Matrix4x4(1.0f), 0, -1, "submesh -1 is out of range"},
      {"layer 32", mesh, material, Matrix4x4(1.0f), 32, 0, "layer 32 is outside 0 to 31"},
      {"NaN matrix", mesh, material, withNan, 0, 0, "non-finite"},
      {"infinite matrix", mesh, material, withInf, 0, 0, "non-finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log keeps growing through the loop, so the count is taken again for each case; a refused
    // call must add exactly one error.
    const size_t errors = log().Count(LogType::Error);
    Graphics::DrawMesh(c.mesh, c.matrix, c.material, c.layer, nullptr, c.submesh);
    EXPECT_EQ(log().Count(LogType::Error), errors + 1);
    EXPECT_TRUE(log().Contains(LogType::Error, c.message));
    EXPECT_TRUE(Graphics::QueuedDrawsForTests().empty());
  }

  // A mesh destroyed after it was queued is skipped by the frame.
  Mesh* doomed = MeshPrimitives::CreateBox();
  Graphics::DrawMesh(doomed, Matrix4x4(1.0f), material, 0);
  DestroyImmediate(doomed);
  StepFrame();
  // Both lists are empty: the dead mesh was not drawn, and its entry was not kept for a later
  // frame.
  EXPECT_TRUE(Graphics::LastFrameQueuedDrawsForTests().empty());
  EXPECT_TRUE(Graphics::QueuedDrawsForTests().empty());
}

// If a frame without cameras left the queue alone, a camera created later would draw a mesh meant
// for an earlier frame.
TEST_F(RenderDrawMeshTest, TheQueueEmptiesEachFrameEvenWithNoCamera) {
  Graphics::DrawMesh(mesh, Matrix4x4(1.0f), material, 0);
  StepFrame();
  EXPECT_TRUE(Graphics::QueuedDrawsForTests().empty());
  MakeCamera("late");
  StepFrame();
  EXPECT_TRUE(Graphics::LastFrameQueuedDrawsForTests().empty());  // the old draw did not linger
}

}  // namespace
