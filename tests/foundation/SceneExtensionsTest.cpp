/*
 * Checks the Extensions helpers on small hierarchies, cameras and meshes built inside the tests,
 * with expected values worked by hand or found by brute force. Scene and camera cases run in
 * fixtures derived from EngineTest, which supply the log, the data folder and frame stepping,
 * while the pure geometry cases need no fixture. Marker, registered at the end, is the component
 * that copies and template files are checked for. Two helpers depend on state outside their
 * arguments: the tag search refills one shared list, and the shuffle draws from the engine's
 * random generator, which is seeded first.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/extensions/Extensions.h"
#include "AllocationCounter.h"

namespace scene_ext_test {
namespace {

using engine::GameObject;
using engine::Rect;
using engine::Transform;
using engine::Vector3;

// Has no data or behaviour, so tests look for nothing but its presence. The bare name, without the
// namespace, is what the template text and the logged error use.
class Marker : public engine::Behaviour {
  ENGINE_TYPE(Marker, engine::Behaviour)
};

class SceneExtensionsTest : public engine::testing::EngineTest {
 protected:
  // Creates the object first and then hangs it under the parent. The parent must not be null,
  // since its transform is read directly.
  static GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
};

TEST_F(SceneExtensionsTest, EnsureComponentAddsOnlyWhenMissing) {
  GameObject* go = GameObject::Create("Holder");
  int added = 0;
  // The callback runs when a component is really added. The second call comes in through the
  // transform, finds the first Marker and leaves the counter at 1.
  Marker* first = Extensions::EnsureComponent<Marker>(go, [&](Marker*) { ++added; });
  Marker* again = Extensions::EnsureComponent<Marker>(go->transform(), [&](Marker*) { ++added; });
  EXPECT_EQ(first, again);
  EXPECT_EQ(added, 1);
  // The cast gives the null pointer a definite type for overload resolution. A null holder yields
  // null instead of a component.
  EXPECT_EQ(Extensions::EnsureComponent<Marker>(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(SceneExtensionsTest, CopiesOfTemplatesAndTheirComponent) {
  GameObject* original = GameObject::Create("Crate");
  original->AddComponent<Marker>();
  original->transform()->SetPosition({1, 2, 3});
  // The null first argument leaves the copy without a parent, and the position of the original is
  // carried over.
  Marker* copy = Extensions::Instantiate<Marker>(nullptr, original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->gameObject(), original);
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  EXPECT_EQ(copy->transform()->parent(), nullptr);

  GameObject* plain = GameObject::Create("Plain");
  // A source without the component gives null and an error naming the component, so callers must
  // check the result.
  EXPECT_EQ(Extensions::Instantiate<Marker>(nullptr, plain), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "does not have component \"Marker\" attached"));
  EXPECT_EQ(Extensions::Instantiate<Marker>(nullptr, "NoSuchTemplate"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "\"NoSuchTemplate\" is missing from the resources"));
  // A name that climbs out of the template folder also ends in null.
  EXPECT_EQ(Extensions::Instantiate<Marker>(nullptr, "../escape"), nullptr);
}

TEST_F(SceneExtensionsTest, TemplateByNameFromTheContent) {
  const auto content = dataFolder() / "content";
  std::filesystem::create_directories(content / "templates");
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before Instantiate reads it.
  std::ofstream(content / "templates" / "Pallet.template.json") << R"({"components": [{"type": "Marker"}]})";
  // The content path has to point at the new folder before the lookup by name, which adds the
  // templates folder and the .template.json ending itself.
  engine::Paths::SetContentPath(content.string());
  Marker* copy = Extensions::Instantiate<Marker>(nullptr, "Pallet");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->gameObject()->activeInHierarchy());
}

TEST_F(SceneExtensionsTest, HardDestroyClearsTheReference) {
  GameObject* go = GameObject::Create("Doomed");
  // The Ref is a second, independent handle: the call nulls the pointer passed to it at once,
  // while the Ref is checked after a frame has run.
  engine::Ref<GameObject> ref(go);
  Extensions::hardDestroySceneObject(go);
  EXPECT_EQ(go, nullptr);
  StepFrame();
  EXPECT_FALSE(ref);
  Extensions::hardDestroySceneObject(go);  // already null: fine
}

TEST_F(SceneExtensionsTest, ListHelpers) {
  std::vector<int> list{1};
  Extensions::Add(list, 2, 3);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  std::vector<std::string> seen;
  // A std::map is walked in key order, so the sequence of calls can be compared exactly.
  Extensions::EnumerateDictionary(std::map<std::string, int>{{"a", 1}, {"b", 2}},
                                  [&](const std::string& k, int v) { seen.push_back(k + std::to_string(v)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b2"}));
}

TEST_F(SceneExtensionsTest, ShuffleMakesEveryOrderAlike) {
  // The fixed seed makes the counts below the same on every run, so the tolerance cannot fail by
  // chance now and then.
  engine::Random::InitState(2024);
  std::vector<int> none, one{5};
  // Lists of zero and one element have nothing to swap and must pass through unchanged.
  Extensions::Shuffle(none);
  Extensions::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{5});
  std::map<std::vector<int>, int> counts;
  for (int i = 0; i < 6000; ++i) {
    std::vector<int> v{1, 2, 3};
    Extensions::Shuffle(v);
    ++counts[v];
  }
  EXPECT_EQ(counts.size(), 6u);
  // Six orders share 6000 shuffles, about 1000 each. The standard deviation is about 29, so 150
  // leaves roughly five of them as room.
  for (auto& [order, n] : counts) EXPECT_NEAR(n, 1000, 150);
}

TEST_F(SceneExtensionsTest, FullNamesAndDeepSearch) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = Child(a, "B");
  GameObject* c = Child(b, "C");
  EXPECT_EQ(Extensions::GetFullName(a), "/A");
  // The separator also stands in front of the root's name, so changing it alters the leading
  // character too.
  EXPECT_EQ(Extensions::GetFullName(b, '.'), ".A.B");
  EXPECT_EQ(Extensions::GetFullName(c->transform()), "/A/B/C");

  // This X lies two levels below A and is created before the one directly under A, so the next
  // check shows that the nearer match wins over the older one.
  GameObject* deepX = Child(b, "X");
  GameObject* directX = Child(a, "X");
  EXPECT_EQ(Extensions::FindChildDeep(a->transform(), "X"), directX->transform());
  EXPECT_EQ(Extensions::FindChildDeep(b->transform(), "X"), deepX->transform());
  // A name may also be a path. B/C is followed link by link from A.
  EXPECT_EQ(Extensions::FindChildDeep(a->transform(), "B/C"), c->transform());
  EXPECT_EQ(Extensions::FindChildDeep(a->transform(), "A"), nullptr);  // never itself
  EXPECT_EQ(Extensions::FindChildDeep(a->transform(), "C"), c->transform());
}

TEST_F(SceneExtensionsTest, TagsAndLayersDownTheHierarchy) {
  GameObject* root = GameObject::Create("Root");
  GameObject* kid = Child(root, "Kid");
  GameObject* grandKid = Child(kid, "GrandKid");
  // Switching the middle object off shows that the recursive calls still reach it and everything
  // below it.
  kid->SetActive(false);
  Extensions::SetTagRecursively(root, "Box");
  EXPECT_EQ(grandKid->tag(), "Box");
  kid->SetTag("Other");
  const std::vector<Transform*>& tagged = Extensions::FindChildrenWithTag(root->transform(), "Box");
  // The start object itself is included and comes first. Kid no longer matches, but the search
  // still goes on to its children.
  EXPECT_EQ(tagged, (std::vector<Transform*>{root->transform(), grandKid->transform()}));
  // Keeps the address of the list, not its contents. The next search overwrites what the earlier
  // reference shows, so a caller who needs the result for longer must copy it.
  const std::vector<Transform*>* shared = &tagged;
  EXPECT_EQ(&Extensions::FindChildrenWithTag(kid->transform(), "Other"), shared);  // one list, refilled
  EXPECT_EQ(shared->size(), 1u);
  EXPECT_TRUE(Extensions::FindChildrenWithTag(nullptr, "Box").empty());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "FindChildrenWithTag() - Argument \"parent\" is null"));
  {
    // Once the shared list has grown, a call allocates nothing.
    Extensions::FindChildrenWithTag(root->transform(), "Box");
    // Counting starts after a search with the same two results, so the list already has the room.
    // Binding the result to a reference matters as well, since a copy would allocate.
    AllocationCounter allocations;
    const std::vector<Transform*>& again = Extensions::FindChildrenWithTag(root->transform(), "Box");
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(again.size(), 2u);
  }

  Extensions::SetLayerRecursively(root, 5);
  EXPECT_EQ(grandKid->layer(), 5);
  // The rejected layer is logged and the earlier value 5 stays in place.
  Extensions::SetLayerRecursively(root, 40);
  EXPECT_TRUE(log().Contains(engine::LogType::Log, "Layer: 40"));
  EXPECT_EQ(root->layer(), 5);  // the engine refuses a layer outside 0..31
}

TEST_F(SceneExtensionsTest, LocalTransformMappings) {
  GameObject* go = GameObject::Create("T");
  Transform* t = go->transform();
  t->SetLocalPosition({10, 0, 0});
  t->SetLocalRotation(engine::AngleAxisDegrees(90, {0, 1, 0}));
  t->SetLocalScale({2, 2, 2});
  // A vector takes scale and rotation: (1, 0, 0) grows to (2, 0, 0), and a quarter turn about y
  // brings it to (0, 0, -2).
  const Vector3 v = Extensions::LocalTransformVector(t, {1, 0, 0});
  EXPECT_NEAR(v.z, -2.0f, 1e-5f);
  // A direction skips the scale, so its length stays 1 and z is -1.
  const Vector3 d = Extensions::LocalTransformDirection(t, {1, 0, 0});
  EXPECT_NEAR(d.z, -1.0f, 1e-5f);
  // A point also takes the position, which gives (10, 0, -2).
  const Vector3 p = Extensions::LocalTransformPoint(t, {1, 0, 0});
  const Vector3 expected = t->TransformPoint({1, 0, 0});  // a root: local is world
  EXPECT_NEAR(p.x, expected.x, 1e-5f);
  EXPECT_NEAR(p.z, expected.z, 1e-5f);
}

TEST(GeometryExtensionsTest, VectorsRectanglesAndBoxes) {
  EXPECT_EQ(Extensions::Divide({6, 8}, {2, 4}), engine::Vector2(3, 2));
  EXPECT_EQ(Extensions::Multiply({6, 8}, {2, 4}), engine::Vector2(12, 32));
  // The height of 100 is ignored: 3 * 3 + 4 * 4 = 25.
  EXPECT_FLOAT_EQ(Extensions::SqrMagnitudeXZ({3, 100, 4}), 25.0f);
  EXPECT_FLOAT_EQ(Extensions::MagnitudeXZ({3, 100, 4}), 5.0f);
  // The range includes -180 but not 180: 540 less two full turns is -180, and it stays there.
  EXPECT_EQ(Extensions::WrapAngles({190, -190, 540}), Vector3(-170, 170, -180));
  // A Rect holds its corner and its size. The union runs to x = 3 and y = 4, the far corner of the
  // second one.
  EXPECT_EQ(Extensions::Combine(Rect{0, 0, 1, 1}, Rect{2, 3, 1, 1}), (Rect{0, 0, 3, 4}));
  EXPECT_EQ(Extensions::Translate(Rect{1, 1, 2, 2}, 1, -1), (Rect{2, 0, 2, 2}));
  EXPECT_EQ(Extensions::Translate(Rect{1, 1, 2, 2}, engine::Vector2(0.5f, 0)), (Rect{1.5f, 1, 2, 2}));

  std::vector<Vector3> corners;
  // The second argument of Bounds is the full size, so the corners lie 1, 2 and 3 from the centre.
  // The order of the visits is pinned as well.
  Extensions::ForEachCorner(engine::Bounds({0, 0, 0}, {2, 4, 6}), [&](const Vector3& c) { corners.push_back(c); });
  EXPECT_EQ(corners, (std::vector<Vector3>{{1, 2, 3}, {-1, 2, 3}, {-1, -2, 3}, {1, -2, 3}, {1, -2, -3}, {1, 2, -3},
                                           {-1, 2, -3}, {-1, -2, -3}}));
  const engine::Matrix4x4 m = engine::TRS({5, 0, 0}, engine::AngleAxisDegrees(90, {0, 0, 1}), {1, 1, 1});
  // The quarter turn about z takes the centre (1, 0, 0) to (0, 1, 0), then the shift gives (5, 1,
  // 0). The half sizes on x and y swap from 1 and 2 to 2 and 1.
  const engine::Bounds moved = Extensions::TransformBounds(m, engine::Bounds({1, 0, 0}, {2, 4, 6}));
  EXPECT_NEAR(moved.center.x, 5.0f, 1e-5f);
  EXPECT_NEAR(moved.center.y, 1.0f, 1e-5f);
  EXPECT_NEAR(moved.extents.x, 2.0f, 1e-5f);
  EXPECT_NEAR(moved.extents.y, 1.0f, 1e-5f);
}

TEST(GeometryExtensionsTest, TriangleLists) {
  // Seven indices make two whole triangles, and the leftover 9 is not reported.
  const std::vector<uint32_t> seven{0, 1, 2, 2, 1, 3, 9};
  std::vector<int> numbers;
  Extensions::ForEachTriangle<uint32_t>(&seven, [&](int n, uint32_t, uint32_t, uint32_t) { numbers.push_back(n); });
  EXPECT_EQ(numbers, (std::vector<int>{0, 1}));
  // The result is the number of the triangle, not a position in the index list: (2, 1, 3) is
  // triangle 1 although it starts at index 3.
  EXPECT_EQ(Extensions::FindTriangle<uint32_t>(&seven, [](int, uint32_t a, uint32_t, uint32_t) { return a == 2; }), 1);
  const std::vector<uint32_t> empty;
  // The predicate accepts everything, so -1 can only come from having no triangles to offer it.
  EXPECT_EQ(Extensions::FindTriangle<uint32_t>(&empty, [](int, uint32_t, uint32_t, uint32_t) { return true; }), -1);
  EXPECT_EQ(Extensions::FindTriangle<uint32_t>(nullptr, [](int, uint32_t, uint32_t, uint32_t) { return true; }), -1);
  // An empty callback must be tolerated; calling an empty std::function would throw.
  Extensions::ForEachTriangle<uint32_t>(&seven, {});
}

class CameraExtensionsTest : public engine::testing::EngineTest {
 protected:
  engine::Camera* MakeCamera() {
    GameObject* go = GameObject::Create("Camera");
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetFieldOfView(60);
    return camera;  // at the origin, looking along +z
  }
};

TEST_F(CameraExtensionsTest, PointsAgainstTheView) {
  engine::Camera* camera = MakeCamera();
  EXPECT_TRUE(Extensions::IsInView(camera, {0, 0, 10}));
  EXPECT_TRUE(Extensions::IsPointInFrustrum(camera, {0, 0, 10}, 0.2f));
  EXPECT_FALSE(Extensions::IsInView(camera, {0, 0, -10}));  // behind
  // Exactly on the left edge of the view: viewport x is 0.
  // Nudged to the float whose viewport x is exactly 0: the bounds are strict.
  Vector3 edge = camera->ViewportToWorldPoint({0, 0.5f, 10});
  // Rounding in the two projections can miss 0 slightly, so x moves one float at a time against
  // the sign of the error. The 64 steps keep the loop finite, and the assertion below stops the
  // test if 0 was not met.
  for (int step = 0; step < 64 && camera->WorldToViewportPoint(edge).x != 0.0f; ++step)
    edge.x = std::nextafter(edge.x, camera->WorldToViewportPoint(edge).x > 0.0f ? -1e9f : 1e9f);
  ASSERT_EQ(camera->WorldToViewportPoint(edge).x, 0.0f);
  EXPECT_FALSE(Extensions::IsInView(camera, edge));
  EXPECT_TRUE(Extensions::IsInView(camera, edge, 0.01f));
  // A positive tolerance widens the view: viewport x of -0.01 fails without one but passes with
  // 0.05.
  const Vector3 outside = camera->ViewportToWorldPoint({-0.01f, 0.5f, 10});
  EXPECT_FALSE(Extensions::IsInView(camera, outside));
  EXPECT_TRUE(Extensions::IsInView(camera, outside, 0.05f));
  // Here the margin works the other way and shrinks the view, so a point at 0.1 fails a margin of
  // 0.2.
  EXPECT_FALSE(Extensions::IsPointInFrustrum(camera, camera->ViewportToWorldPoint({0.1f, 0.5f, 10}), 0.2f));
  EXPECT_FALSE(Extensions::IsOnScreen({0, 0, 10}, nullptr));
  EXPECT_TRUE(Extensions::IsOnScreen({0, 0, 10}, camera));
  // The full width in pixels lies exactly on the border. Unlike the strict IsInView, this check
  // accepts it.
  const Vector3 corner = camera->ScreenToWorldPoint({static_cast<float>(engine::Screen::width()), 0, 10});
  EXPECT_TRUE(Extensions::IsOnScreen(corner, camera));  // the edge counts
}

TEST_F(CameraExtensionsTest, BoxesAgainstTheViewAndOnScreen) {
  engine::Camera* camera = MakeCamera();
  EXPECT_TRUE(Extensions::AreBoundsInView(camera, engine::Bounds({0, 0, 10}, {1, 1, 1})));
  EXPECT_FALSE(Extensions::AreBoundsInView(camera, engine::Bounds({0, 0, -10}, {1, 1, 1})));
  // With half sizes of 50, the front corners lie 50 up or down at depth 50, beyond the 30 degrees
  // on either side of the view axis. Testing the corners alone would therefore miss this box.
  EXPECT_TRUE(Extensions::AreBoundsInView(camera, engine::Bounds({0, 0, 0}, {100, 100, 100})));  // around the camera
  const engine::Bounds box({0, 0, 10}, {2, 2, 2});
  const engine::Bounds screen = Extensions::WorldToScreenBounds(camera, box);
  // Brute force: the box around the screen points of the corners.
  Vector3 lo(1e9f), hi(-1e9f);
  Extensions::ForEachCorner(box, [&](const Vector3& c) {
    lo = glm::min(lo, camera->WorldToScreenPoint(c));
    hi = glm::max(hi, camera->WorldToScreenPoint(c));
  });
  EXPECT_NEAR(screen.min().x, lo.x, 1e-3f);
  EXPECT_NEAR(screen.max().y, hi.y, 1e-3f);
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  a->transform()->SetPosition({0, 0, 5});
  EXPECT_TRUE(Extensions::IsInfrontOf(a->transform(), b->transform()));
  // The third argument is a least distance ahead: A stands 5 in front of B, which is enough for 0
  // but not for 6.
  EXPECT_FALSE(Extensions::IsInfrontOf(a->transform(), b->transform(), 6.0f));
  EXPECT_FALSE(Extensions::IsInfrontOf(b->transform(), a->transform()));
}

TEST_F(CameraExtensionsTest, LocalMeshBoundsHoldTheOrigin) {
  GameObject* root = GameObject::Create("Root");
  GameObject* part = GameObject::Create("Part");
  part->transform()->SetParent(root->transform(), false);
  engine::Mesh* mesh = engine::Mesh::Create("Bar");
  mesh->SetVertices({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}});
  mesh->RecalculateBounds();
  part->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  // Moving the root must not show in the result, because the bounds are expressed in the root's
  // own space.
  root->transform()->SetPosition({100, 0, 0});
  const engine::Bounds local = Extensions::GetLocalMeshBounds(root->transform());
  // The mesh starts at x = 5, yet the box starts at 0, because the root's origin is always taken
  // in.
  EXPECT_NEAR(local.min().x, 0.0f, 1e-5f);
  EXPECT_NEAR(local.max().x, 6.0f, 1e-5f);
  EXPECT_NEAR(local.max().y, 1.0f, 1e-5f);
}

TEST_F(CameraExtensionsTest, ScreenRectOfAnOverlayElement) {
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->AddComponent<engine::ui::Canvas>();
  GameObject* button = GameObject::Create("Button");
  button->transform()->SetParent(canvasObject->transform(), false);
  auto* rt = engine::ui::RectTransform::Ensure(button);
  // With both anchors on one point, the size delta is the size itself, which gives the 100 by 50
  // expected below.
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({100, 50});
  rt->SetAnchoredPosition({10, 20});
  const Rect r = Extensions::GetScreenSpaceRect(rt, true);
  // The position is compared with the engine's own rectangle, so the test does not depend on where
  // the canvas puts its origin.
  const Rect engineRect = rt->screenRect();
  EXPECT_NEAR(r.x, engineRect.x, 1e-3f);
  EXPECT_NEAR(r.y, engineRect.y, 1e-3f);
  EXPECT_NEAR(r.width, 100.0f, 1e-3f);
  EXPECT_NEAR(r.height, 50.0f, 1e-3f);
}

}  // namespace
}  // namespace scene_ext_test

// Stands outside the namespaces, so the type has to be named with its namespace.
ENGINE_REGISTER_TYPE(scene_ext_test::Marker) {}
