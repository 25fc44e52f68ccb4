#include <algorithm>
#include <functional>
#include <vector>

#include "engine/math/Ray.h"
#include "engine/testing/EngineTest.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using engine::Collider;
using engine::EQueryTriggerInteraction;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;
using engine::Rigidbody;

class PhysicsQueryTest : public engine::testing::EngineTest {
 protected:
  // Three unit boxes straight ahead along +z at 5, 10 and 15, on layers 3, 4 and 5.
  void SetUp() override {
    EngineTest::SetUp();
    near_ = Box("near", {0, 0, 5}, {1, 1, 1}, 3);
    middle_ = Box("middle", {0, 0, 10}, {1, 1, 1}, 4);
    far_ = Box("far", {0, 0, 15}, {1, 1, 1}, 5);
  }
  GameObject* near_ = nullptr;
  GameObject* middle_ = nullptr;
  GameObject* far_ = nullptr;
  const Ray ahead_{{0, 0, 0}, {0, 0, 1}};
};

TEST_F(PhysicsQueryTest, RaycastReportsTheClosestHitWithPointNormalDistanceAndCollider) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ahead_, hit));
  EXPECT_EQ(hit.collider, near_->GetComponent<Collider>());
  EXPECT_EQ(hit.gameObject, near_);
  EXPECT_EQ(hit.transform, near_->transform());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-4);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4);
  // A ray that is not of unit length measures distance in world units.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 7), hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
}

TEST_F(PhysicsQueryTest, LayerMaskAndDistanceLimitWhatIsHit) {
  struct Case {
    uint32_t mask;
    float maxDistance;
    const char* expected;  // nullptr: no hit
  };
  const Case cases[] = {
      {Physics::ALL_LAYERS, 100, "near"}, {1u << 4, 100, "middle"},   {(1u << 4) | (1u << 5), 100, "middle"},
      {1u << 5, 100, "far"},              {1u << 0, 100, nullptr},    {Physics::ALL_LAYERS, 4.0f, nullptr},
      {1u << 5, 14.6f, "far"},            {1u << 5, 14.4f, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = Physics::Raycast(ahead_, hit, c.maxDistance, c.mask);
    if (!c.expected) {
      EXPECT_FALSE(found) << "mask " << c.mask << " distance " << c.maxDistance;
    } else {
      ASSERT_TRUE(found) << "mask " << c.mask;
      EXPECT_EQ(hit.gameObject->GetName(), c.expected) << "mask " << c.mask;
    }
  }
}

TEST_F(PhysicsQueryTest, TriggersAreHitOnlyWhenIncluded) {
  near_->GetComponent<Collider>()->SetIsTrigger(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ahead_, hit, 100, Physics::ALL_LAYERS, EQueryTriggerInteraction::COLLIDE));
  EXPECT_EQ(hit.gameObject, near_);
  ASSERT_TRUE(Physics::Raycast(ahead_, hit, 100, Physics::ALL_LAYERS, EQueryTriggerInteraction::IGNORE));
  EXPECT_EQ(hit.gameObject, middle_);
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast(ahead_, hit));
  EXPECT_EQ(hit.gameObject, middle_);
}

TEST_F(PhysicsQueryTest, AColliderAroundTheRayOriginIsNotHit) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 5), Vector3(0, 0, 1), hit));  // from inside "near"
  EXPECT_EQ(hit.gameObject, middle_);
  // From exactly on a face, as a box's own support ray starts on its top.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 9.5f), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.gameObject, far_);
}

TEST_F(PhysicsQueryTest, ABodysChildColliderReportsItsBodyAndTheBodysTransform) {
  GameObject* root = GameObject::Create("cart");
  root->transform()->SetPosition({0, 0, 3});
  GameObject* part = Box("part", {0, 0, 3}, {1, 1, 1}, 9);
  part->transform()->SetParent(root->transform());
  Rigidbody* body = root->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ahead_, hit, 100, 1u << 9));
  EXPECT_EQ(hit.collider, part->GetComponent<Collider>());
  EXPECT_EQ(hit.gameObject, part);
  EXPECT_EQ(hit.rigidbody, body);
  EXPECT_EQ(hit.transform, root->transform());
}

TEST_F(PhysicsQueryTest, RaycastAllListsEveryColliderNearestFirst) {
  const std::vector<RaycastHit> hits = Physics::RaycastAll(ahead_, 100);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject, near_);
  EXPECT_EQ(hits[1].gameObject, middle_);
  EXPECT_EQ(hits[2].gameObject, far_);
  EXPECT_NEAR(hits[2].distance, 14.5f, 1e-4);
  EXPECT_EQ(Physics::RaycastAll(ahead_, 100, 1u << 4).size(), 1u);
}

// Raycast looks only at what lies nearer than its best hit so far; whatever
// the layout, its hit must be the first one RaycastAll lists (the same
// collider at the same distance), ties included.
TEST_F(PhysicsQueryTest, TheNearestHitIsTheFirstThatRaycastAllLists) {
  // A turned plank whose bounding box begins long before its surface, a
  // box inside that bounding box, a sphere whose box corner a ray can cross
  // without touching it, two overlapping boxes with one front face, a
  // trigger, and a body of two volumes.
  GameObject* plank = Box("plank", {0, 3, 8}, {0.4f, 0.4f, 12}, 6);
  plank->transform()->SetRotation(glm::angleAxis(glm::radians(40.0f), Vector3(1, 0, 0)));
  Box("inside", {0, 2, 6}, {0.6f, 0.6f, 0.6f}, 6);
  Sphere("ball", {0.9f, 0.9f, 3}, 0.5f)->SetIsKinematic(true);
  Box("short", {0, -3, 4}, {1, 1, 1}, 6);
  Box("long", {0, -3, 4.5f}, {1, 1, 2}, 6);
  Box("sensor", {0, 1, 12}, {3, 3, 1}, 6)->GetComponent<Collider>()->SetIsTrigger(true);
  GameObject* cart = GameObject::Create("cart");
  cart->transform()->SetPosition({0, -1, 7});
  Box("front", {0, -1, 6.5f}, {1, 1, 1}, 6)->transform()->SetParent(cart->transform());
  Box("back", {0, -1, 8.5f}, {1, 1, 1}, 6)->transform()->SetParent(cart->transform());
  cart->AddComponent<Rigidbody>()->SetIsKinematic(true);

  struct Case {
    Vector3 origin, direction;
  };
  std::vector<Case> cases = {
      {{0, -3, 0}, {0, 0, 1}},      // the shared front face of "short" and "long": a tie
      {{0, 3.2f, -2}, {0, 0, 1}},   // along the plank's bounding box
      {{0, 2, 0}, {0, 0, 1}},       // into "inside", within the plank's bounding box
      {{0.35f, 0.35f, 0}, {0, 0, 1}},  // past the ball's box corner
      {{0, -1, 0}, {0, 0, 1}},      // the cart's front volume, then its back
      {{0, -1, 7.5f}, {0, 0, 1}},   // from between the cart's volumes
      {{0, 10, 6}, {0, -1, 0}},     // down through the plank, "inside" and the cart
      {{0, 1, 20}, {0, 0, -1}},     // back through the sensor
      {{0, 6.35f, 12}, {0, -1, 0}},  // from on the plank's surface
  };
  for (float x = -1.0f; x <= 1.0f; x += 0.25f)
    for (float y = -3.5f; y <= 4.0f; y += 0.5f) cases.push_back({{x, y, -1}, {0.05f * x, 0.02f * y, 1}});

  for (const EQueryTriggerInteraction triggers : {EQueryTriggerInteraction::COLLIDE, EQueryTriggerInteraction::IGNORE}) {
    for (const Case& c : cases) {
      const Ray ray(c.origin, c.direction);
      const std::vector<RaycastHit> all = Physics::RaycastAll(ray, 40, Physics::ALL_LAYERS, triggers);
      RaycastHit nearest;
      const bool found = Physics::Raycast(ray, nearest, 40, Physics::ALL_LAYERS, triggers);
      SCOPED_TRACE(testing::Message() << "ray from (" << c.origin.x << ", " << c.origin.y << ", " << c.origin.z
                                      << ") along (" << c.direction.x << ", " << c.direction.y << ", "
                                      << c.direction.z << "), triggers " << static_cast<int>(triggers));
      ASSERT_EQ(found, !all.empty());
      if (!found) continue;
      EXPECT_EQ(nearest.collider, all.front().collider) << nearest.gameObject->GetName() << " against "
                                                        << all.front().gameObject->GetName();
      EXPECT_EQ(nearest.distance, all.front().distance);
    }
  }
  // The shared face is met by both boxes at (all but) one distance, so the
  // table above holds a near tie.
  const std::vector<RaycastHit> tie = Physics::RaycastAll(Ray({0, -3, 0}, {0, 0, 1}), 40);
  ASSERT_GE(tie.size(), 2u);
  EXPECT_NEAR(tie[0].distance, tie[1].distance, 1e-4f);
}

TEST_F(PhysicsQueryTest, DegenerateRaysHitNothing) {
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 0), hit));
  EXPECT_FALSE(Physics::Raycast(ahead_, hit, 0));
  EXPECT_FALSE(Physics::Raycast(ahead_, hit, -5));
}

TEST_F(PhysicsQueryTest, OverlapSphereFindsTouchingAndContainedCollidersOnTheMask) {
  GameObject* sphere = GameObject::Create("ball");
  sphere->transform()->SetPosition({3, 0, 10});
  sphere->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  GameObject* zone = Box("zone", {0, 3, 10});
  zone->GetComponent<Collider>()->SetIsTrigger(true);

  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject()->GetName());
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::string>;
  // Centre inside "middle"; "ball" is 2.5 from its surface; the trigger 2.5 above.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 10}, 0.1f)), V{"middle"});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 10}, 2.4f)), V{"middle"});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 10}, 2.6f)), (V{"ball", "middle", "zone"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 10}, 2.6f, Physics::ALL_LAYERS, EQueryTriggerInteraction::IGNORE)),
            (V{"ball", "middle"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 10}, 6.0f, 1u << 3 | 1u << 5)), (V{"far", "near"}));
  // The box's corner region: a sphere beside an edge but not touching it.
  EXPECT_TRUE(Physics::OverlapSphere({1.0f, 1.0f, 5}, 0.70f, 1u << 3).empty());
  EXPECT_EQ(Physics::OverlapSphere({1.0f, 1.0f, 5}, 0.71f, 1u << 3).size(), 1u);
}

TEST_F(PhysicsQueryTest, QueriesSeeCollidersAddedRemovedAndChangedSinceTheLastStep) {
  RaycastHit hit;
  GameObject* blocker = Box("blocker", {0, 0, 2});
  ASSERT_TRUE(Physics::Raycast(ahead_, hit));
  EXPECT_EQ(hit.gameObject, blocker);
  blocker->GetComponent<engine::BoxCollider>()->SetSize({1, 1, 3});
  ASSERT_TRUE(Physics::Raycast(ahead_, hit));
  EXPECT_NEAR(hit.distance, 0.5f, 1e-4);
  blocker->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(ahead_, hit));
  EXPECT_EQ(hit.gameObject, near_);
  near_->SetLayer(Physics::IGNORE_RAYCAST_LAYER);  // skipped by the default mask
  ASSERT_TRUE(Physics::Raycast(ahead_, hit));
  EXPECT_EQ(hit.gameObject, middle_);
}

// Queries repeated with nothing changed in between take a short cut; each
// change below comes after such queries and must still reach the next one.
TEST_F(PhysicsQueryTest, AChangeAfterQuietQueriesReachesTheNextQuery) {
  struct Case {
    const char* change;
    std::function<void(GameObject& target)> prepare;  // before the quiet queries
    std::function<void(GameObject& target)> apply;
  };
  const std::vector<Case> cases = {
      {"moved aside", {}, [](GameObject& t) { t.transform()->SetPosition({5, 0, 3}); }},
      {"its parent moved aside",
       [](GameObject& t) { t.transform()->SetParent(GameObject::Create("parent")->transform(), true); },
       [](GameObject& t) { t.transform()->parent()->SetPosition({5, 0, 0}); }},
      {"put on the ignored layer", {}, [](GameObject& t) { t.SetLayer(Physics::IGNORE_RAYCAST_LAYER); }},
      {"a kinematic body asked to move aside",
       [](GameObject& t) { t.AddComponent<Rigidbody>()->SetIsKinematic(true); },
       [](GameObject& t) { t.GetComponent<Rigidbody>()->MovePosition({5, 0, 3}); }},
  };
  RaycastHit hit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    GameObject* target = Box("target", {0, 0, 3});
    if (c.prepare) c.prepare(*target);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(Physics::Raycast(ahead_, hit));
      ASSERT_EQ(hit.gameObject, target);
    }
    c.apply(*target);
    ASSERT_TRUE(Physics::Raycast(ahead_, hit));
    EXPECT_EQ(hit.gameObject, near_);
    target->SetActive(false);
  }
}

// A query between steps sees what the steps moved where they left it: a ray
// across a falling body's path at its height after the steps, for a solid
// body and for a trigger that rides on one, next to a kinematic body and a
// static volume that stayed put.
TEST_F(PhysicsQueryTest, QueriesBetweenStepsSeeBodiesWhereTheStepsLeftThem) {
  struct Case {
    const char* what;
    bool trigger;
  };
  for (const Case& c : {Case{"a falling body", false}, Case{"a trigger riding on a falling body", true}}) {
    SCOPED_TRACE(c.what);
    GameObject* kinematic = Box("kinematic", {-4, 40, 30});
    kinematic->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* still = Box("still", {4, 40, 30});
    Rigidbody* body = DynamicBox("faller", {0, 40, 30});
    GameObject* target = body->gameObject();
    if (c.trigger) {
      target = GameObject::Create("rider");
      target->transform()->SetParent(body->transform(), false);
      target->transform()->SetLocalPosition({0, 0, 3});
      target->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({-2, 40, target->transform()->position().z}, {1, 0, 0}), hit, 100.0f,
                                 Physics::DEFAULT_RAYCAST_LAYERS, EQueryTriggerInteraction::COLLIDE));
    ASSERT_EQ(hit.gameObject, target);
    // Falling for two seconds, about 0.4 units in the last step: a ray near
    // its bottom face meets it where it is now, below where it stood before
    // that step.
    StepFrames(120);
    const Vector3 now = target->transform()->position();
    ASSERT_LT(now.y, 25.0f);
    ASSERT_TRUE(Physics::Raycast(Ray({-2, now.y - 0.45f, now.z}, {1, 0, 0}), hit, 100.0f, Physics::DEFAULT_RAYCAST_LAYERS,
                                 EQueryTriggerInteraction::COLLIDE));
    EXPECT_EQ(hit.gameObject, target);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3);
    ASSERT_TRUE(Physics::Raycast(Ray({10, 40, 30}, {-1, 0, 0}), hit));
    EXPECT_EQ(hit.gameObject, still);
    ASSERT_TRUE(Physics::Raycast(Ray({-10, 40, 30}, {1, 0, 0}), hit));
    EXPECT_EQ(hit.gameObject, kinematic);
    for (GameObject* go : {kinematic, still, body->gameObject()}) engine::DestroyImmediate(go);
  }
}

}  // namespace
