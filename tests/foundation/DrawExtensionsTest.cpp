/*
 * Checks how Extensions::Draw turns an object and its descendants into queued mesh draws, placed
 * as if the target itself stood at the given matrix. The fixtures build small hierarchies, each
 * test calls Draw, and the results are read back from the queue that Graphics exposes for tests.
 * That queue gathers the draws of the whole frame, so a second Draw in one test adds to the
 * earlier entries unless a frame is stepped between them. Order matters in the comparisons,
 * because entries are matched to their objects by index.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/EngineTest.h"
#include "foundation/extensions/Extensions.h"

namespace draw_ext_test {
namespace {

using engine::GameObject;
using engine::Graphics;
using engine::Material;
using engine::Matrix4x4;
using engine::Mesh;
using engine::QueuedMeshDraw;
using engine::Vector3;

// The tolerance absorbs rounding: the expected matrices come from chained float products and an
// inverse, which seldom agree to the last bit. Indexing is column first, then row.
void ExpectNear(const Matrix4x4& actual, const Matrix4x4& expected) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << "column " << c << " row " << r;
}

class DrawExtensionsTest : public engine::testing::EngineTest {
 protected:
  // A child of `parent` (nullptr: a root) placed locally.
  static GameObject* Node(const std::string& name, GameObject* parent, const Vector3& at,
                          const engine::Quaternion& rotation = engine::IdentityRotation(),
                          const Vector3& scale = {1, 1, 1}) {
    GameObject* go = GameObject::Create(name);
    // Parenting comes before the local values, so whatever attaching does to the transform, the
    // position, rotation and scale set below are the final ones.
    if (parent) go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalRotation(rotation);
    go->transform()->SetLocalScale(scale);
    return go;
  }
  // The material list is passed on as it is, so a test can give fewer or more materials than the
  // mesh has submeshes.
  static void GiveMesh(GameObject* go, Mesh* mesh, const std::vector<Material*>& materials, int layer = 0) {
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(materials);
    go->SetLayer(layer);
  }
  static const std::vector<QueuedMeshDraw>& Queued() { return Graphics::QueuedDrawsForTests(); }

  void SetUp() override {
    EngineTest::SetUp();
    rootMesh = engine::MeshPrimitives::CreateBox();
    childMesh = engine::MeshPrimitives::CreateQuad();
    skinnedMesh = engine::MeshPrimitives::CreateSphere();
    red = Material::Create("Standard", "red");
    blue = Material::Create("Standard", "blue");
    green = Material::Create("Standard", "green");
  }
  Mesh* rootMesh = nullptr;
  Mesh* childMesh = nullptr;
  Mesh* skinnedMesh = nullptr;
  Material* red = nullptr;
  Material* blue = nullptr;
  Material* green = nullptr;
};

// A root turned and moved in the world, a plain renderer on it and on a
// scaled child, a skinned one on a grandchild placed before that child in
// the hierarchy, and meshes that must not be drawn.
class DrawnHierarchy : public DrawExtensionsTest {
 protected:
  void SetUp() override {
    DrawExtensionsTest::SetUp();
    // The root's turn, offset and scale of 3 have to cancel out of the drawn matrices. With an
    // identity root, a Draw that left out the inverse would still pass.
    root = Node("root", nullptr, {5, -1, 2}, engine::AngleAxisDegrees(90, {0, 1, 0}), {3, 3, 3});
    GiveMesh(root, rootMesh, {red, green}, 4);
    // Its offset still counts for what hangs below it: skinned ends up at (0, 1, 1) in the root's
    // space, 1 along z from here and 1 along y from its own placement.
    GameObject* holder = Node("holder", root, {0, 0, 1});  // no renderer
    skinned = Node("skinned", holder, {0, 1, 0}, engine::AngleAxisDegrees(30, {1, 0, 0}));
    auto* s = skinned->AddComponent<engine::SkinnedMeshRenderer>();
    s->SetSharedMesh(skinnedMesh);
    s->SetSharedMaterial(blue);
    skinned->SetLayer(6);
    child = Node("child", root, {2, 0, 0}, engine::IdentityRotation(), {1, 2, 1});
    GiveMesh(child, childMesh, {blue}, 5);
    // Has both a mesh and a material, so only its inactive state keeps it from becoming a fourth
    // entry.
    GameObject* hidden = Node("hidden", root, {9, 9, 9});
    GiveMesh(hidden, rootMesh, {red});
    hidden->SetActive(false);
    Node("empty", root, {0, 0, 0})->AddComponent<engine::MeshRenderer>();  // no mesh holder
  }
  GameObject* root = nullptr;
  GameObject* child = nullptr;
  GameObject* skinned = nullptr;
};

TEST_F(DrawnHierarchy, DrawsPlainRenderersLastToFirstThenSkinnedInTheTargetsLocalSpace) {
  const Matrix4x4 placed = engine::TRS({0, 0, 10}, engine::AngleAxisDegrees(45, {0, 0, 1}), {1, 1, 1});
  Extensions::Draw(root, placed);

  ASSERT_EQ(Queued().size(), 3u);
  const Matrix4x4 toRootLocal = root->transform()->worldToLocalMatrix();
  struct Expected {
    const Mesh* mesh;
    const Material* material;
    int layer;
    const GameObject* owner;
  };
  // Child comes before root because plain renderers run in reverse hierarchy order. The skinned
  // one is last although its object precedes child in the hierarchy.
  const std::vector<Expected> expected = {
      {childMesh, blue, 5, child}, {rootMesh, red, 4, root}, {skinnedMesh, blue, 6, skinned}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].owner->GetName());
    EXPECT_EQ(Queued()[i].mesh, expected[i].mesh);
    EXPECT_EQ(Queued()[i].material, expected[i].material);
    EXPECT_EQ(Queued()[i].layer, expected[i].layer);
    EXPECT_EQ(Queued()[i].camera, nullptr);
    EXPECT_EQ(Queued()[i].submeshIndex, 0);
    // Read from right to left: the owner's space to the world, the world to the root's space, then
    // the requested placement. For the root the first two cancel and only the placement is left.
    ExpectNear(Queued()[i].matrix, placed * toRootLocal * expected[i].owner->transform()->localToWorldMatrix());
  }
  // The root lands exactly on the given matrix; the child keeps its local placement.
  ExpectNear(Queued()[1].matrix, placed);
  ExpectNear(Queued()[0].matrix, placed * engine::TRS({2, 0, 0}, engine::IdentityRotation(), {1, 2, 1}));
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(DrawnHierarchy, LayerAndCameraOverrideAndTheOtherPlacements) {
  engine::Camera* camera = GameObject::Create("cam")->AddComponent<engine::Camera>();
  // The layer argument replaces the objects' own layers 4, 5 and 6, and the camera goes into each
  // entry instead of the null seen without one.
  Extensions::Draw(root, Matrix4x4(1.0f), camera, 7);
  ASSERT_EQ(Queued().size(), 3u);
  for (const QueuedMeshDraw& d : Queued()) {
    EXPECT_EQ(d.layer, 7);
    EXPECT_EQ(d.camera, camera);
  }

  // By a transform and by position, rotation and scale: the same placement.
  GameObject* anchor = Node("anchor", nullptr, {1, 2, 3}, engine::AngleAxisDegrees(20, {0, 1, 0}), {2, 2, 2});
  // The three entries queued above would otherwise still be there, and the count of six below
  // would be nine.
  StepFrame();
  ASSERT_TRUE(Queued().empty());
  Extensions::Draw(root, anchor->transform());
  Extensions::Draw(root, Vector3(1, 2, 3), engine::AngleAxisDegrees(20, {0, 1, 0}), Vector3(2, 2, 2));
  ASSERT_EQ(Queued().size(), 6u);
  // Entries 0 to 2 come from the transform call and 3 to 5 from the call with separate values, so
  // i and i + 3 belong to the same renderer.
  for (size_t i = 0; i < 3; ++i) {
    ExpectNear(Queued()[i].matrix, Queued()[i + 3].matrix);
    EXPECT_EQ(Queued()[i].layer, Queued()[i + 3].layer);
  }
  ExpectNear(Queued()[1].matrix, anchor->transform()->localToWorldMatrix());

  // Drawn by the camera in the next frame, gone in the one after.
  StepFrame();
  EXPECT_EQ(Graphics::LastFrameQueuedDrawsForTests().size(), 6u);
  StepFrame();
  EXPECT_TRUE(Graphics::LastFrameQueuedDrawsForTests().empty());
}

TEST_F(DrawExtensionsTest, EachSubmeshTakesTheMaterialOfItsIndex) {
  GameObject* go = Node("solo", nullptr, {0, 0, 0});
  GiveMesh(go, rootMesh, {green, red});  // a second material has no submesh to draw
  Extensions::Draw(go, Matrix4x4(1.0f));
  // Submeshes set the count, not materials: two materials on this one-submesh box give one entry,
  // with the material at index 0.
  ASSERT_EQ(Queued().size(), static_cast<size_t>(rootMesh->subMeshCount()));
  EXPECT_EQ(Queued()[0].material, green);

  // A submesh without a material is refused by the engine and logged.
  GameObject* bare = Node("bare", nullptr, {0, 0, 0});
  GiveMesh(bare, rootMesh, {});
  Extensions::Draw(bare, Matrix4x4(1.0f));
  // This is still the entry of solo, as no frame was stepped; bare added none.
  EXPECT_EQ(Queued().size(), 1u);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "the material is missing"));
}

TEST_F(DrawExtensionsTest, AMissingTargetOrPlacementRaises) {
  GameObject* gone = Node("gone", nullptr, {0, 0, 0});
  GiveMesh(gone, rootMesh, {red});
  // Destroying leaves the pointer itself non-null, so Draw has to recognise a destroyed object and
  // cannot rely on a null test alone.
  engine::DestroyImmediate(gone);
  EXPECT_THROW(Extensions::Draw(nullptr, Matrix4x4(1.0f)), std::invalid_argument);
  EXPECT_THROW(Extensions::Draw(gone, Matrix4x4(1.0f)), std::invalid_argument);
  EXPECT_THROW(Extensions::Draw(nullptr, Vector3(0), engine::IdentityRotation(), Vector3(1)), std::invalid_argument);
  GameObject* alive = Node("alive", nullptr, {0, 0, 0});
  // The cast selects the overload that takes a transform. The target is valid here, so the null
  // placement is the only possible reason for the exception.
  EXPECT_THROW(Extensions::Draw(alive, static_cast<const engine::Transform*>(nullptr)), std::invalid_argument);
  EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace draw_ext_test
