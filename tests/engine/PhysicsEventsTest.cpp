/*
 * Builds small scenes, steps them in frames of 0.02 seconds and checks which contact and trigger
 * events the engine delivers, to which objects and how often. Where events are counted, a Recorder
 * goes onto the object before the steps, and its counters, its list of partner colliders and its
 * ordered log are read afterwards. Scene changes are made between steps, and the events they cause
 * are checked after the steps that follow. Rays are different: they must meet a changed collider
 * before the next step runs. The later tests cover bodies at rest, a removed body and triggers
 * that change size.
 */
#include <algorithm>

#include "engine/math/Ray.h"
#include "engine/testing/EngineTest.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using engine::Collider;
using engine::Physics;
using engine::Rigidbody;

// Fifty frames make one simulated second, so Steps(100) covers two seconds, and Steps(60) lets a
// free body fall about 7 units.
constexpr double kStep = 0.02;

class PhysicsEventsTest : public engine::testing::EngineTest {
 protected:
  void Steps(int n) { StepFrames(n, kStep); }
};

TEST_F(PhysicsEventsTest, ContactEnterReachesBothObjectsOnceAndExitFollowsOnSeparation) {
  GameObject* ground = Ground();
  // The unit box starts with its bottom at y = 1.5 and needs a little over half a second to land,
  // so the remaining frames show that resting contact does not raise further enters.
  Rigidbody* box = DynamicBox("box", {0, 2, 0});
  auto* onGround = ground->AddComponent<Recorder>();
  auto* onBox = box->gameObject()->AddComponent<Recorder>();
  Steps(100);  // lands and settles
  EXPECT_EQ(onGround->collisionEnter, 1);
  EXPECT_EQ(onBox->collisionEnter, 1);
  EXPECT_EQ(onGround->collisionExit, 0);
  // Stops the test here if nothing was recorded, because the next line indexes the first element.
  ASSERT_EQ(onBox->others.size(), 1u);
  EXPECT_EQ(onBox->others[0], ground->GetComponent<Collider>());
  EXPECT_EQ(onGround->others[0], box->GetComponent<Collider>());
  EXPECT_EQ(onBox->triggerEnter + onGround->triggerEnter, 0);

  // Each side receives the collision from its own point of view: the box is told about the ground,
  // which has no body, so rigidbody() is null.
  const engine::Collision& hit = onBox->lastCollision;
  EXPECT_EQ(hit.gameObject(), ground);
  EXPECT_EQ(hit.rigidbody(), nullptr);
  EXPECT_EQ(hit.transform(), ground->transform());
  ASSERT_GT(hit.contactCount(), 0);
  EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3);  // from the ground towards the box
  EXPECT_NEAR(hit.GetContact(0).point.y, 0.0f, 0.05);
  // The same contact seen from the ground, so the normal is turned round and the other side does
  // have a body.
  EXPECT_NEAR(onGround->lastCollision.GetContact(0).normal.y, -1.0f, 1e-3);
  EXPECT_EQ(onGround->lastCollision.rigidbody(), box);

  // At 8 units per second upwards the box is still about 2.4 units up after 20 frames, so the exit
  // has happened and the second landing has not. The whole flight takes about 1.6 seconds, well
  // within the 120 frames.
  box->SetVelocity({0, 8, 0});
  Steps(20);
  EXPECT_EQ(onBox->collisionExit, 1);
  EXPECT_EQ(onGround->collisionExit, 1);
  Steps(100);  // lands again
  EXPECT_EQ(onBox->collisionEnter, 2);
}

TEST_F(PhysicsEventsTest, AChildColliderReportsToItsObjectAndToItsBodysObject) {
  GameObject* ground = Ground();
  GameObject* root = GameObject::Create("root");
  root->transform()->SetPosition({0, 1, 0});
  GameObject* child = Box("child", {0, 1, 0});
  child->transform()->SetParent(root->transform());
  // The root has a body but no collider of its own, so whatever its Recorder counts must have come
  // through the child's collider.
  root->AddComponent<Rigidbody>();
  auto* onRoot = root->AddComponent<Recorder>();
  auto* onChild = child->AddComponent<Recorder>();
  Steps(60);
  EXPECT_EQ(onRoot->collisionEnter, 1);
  EXPECT_EQ(onChild->collisionEnter, 1);
  EXPECT_EQ(onRoot->others[0], ground->GetComponent<Collider>());
}

TEST_F(PhysicsEventsTest, TriggerEnterAndExitReachBothObjectsOnceWhileTheBodyPassesThrough) {
  // The zone spans y -0.5 to 0.5. A ball of radius 0.25 enters when its centre passes 0.75 and is
  // out again below -0.75, long before the 60 frames end.
  GameObject* zone = Box("zone", {0, 0, 0}, {4, 1, 4});
  zone->GetComponent<Collider>()->SetIsTrigger(true);
  auto* onZone = zone->AddComponent<Recorder>();
  Rigidbody* ball = Sphere("ball", {0, 2, 0}, 0.25f);
  auto* onBall = ball->gameObject()->AddComponent<Recorder>();
  Steps(60);
  EXPECT_EQ(onZone->triggerEnter, 1);
  EXPECT_EQ(onBall->triggerEnter, 1);
  EXPECT_EQ(onZone->triggerExit, 1);
  EXPECT_EQ(onBall->triggerExit, 1);
  EXPECT_EQ(onZone->others[0], ball->GetComponent<Collider>());
  EXPECT_EQ(onBall->others[0], zone->GetComponent<Collider>());
  EXPECT_EQ(onBall->collisionEnter, 0);
  EXPECT_LT(ball->transform()->position().y, -2.0f);  // not stopped by the trigger
  // Comparing the whole log checks the order as well, and that no other recorded event slipped in
  // between.
  EXPECT_EQ(onZone->log, (std::vector<std::string>{"TriggerEnter", "TriggerExit"}));
}

TEST_F(PhysicsEventsTest, TriggersNeedABodyOnOneSideAndKinematicTriggersStillReport) {
  GameObject* ground = Ground();
  auto* onGround = ground->AddComponent<Recorder>();
  GameObject* staticZone = Box("static zone", {0, 0, 0}, {2, 2, 2});  // overlaps the ground
  staticZone->GetComponent<Collider>()->SetIsTrigger(true);
  // A resting box: kinematic with a trigger collider, touching the ground.
  Rigidbody* resting = DynamicBox("resting", {5, 0.5f, 0});
  resting->SetIsKinematic(true);
  resting->GetComponent<Collider>()->SetIsTrigger(true);
  Steps(10);
  EXPECT_EQ(onGround->triggerEnter, 1);
  // The static zone overlaps the ground too, but neither of them has a body, so the resting box
  // must be the only partner listed.
  ASSERT_EQ(onGround->others.size(), 1u);
  EXPECT_EQ(onGround->others[0], resting->GetComponent<Collider>());
  EXPECT_EQ(onGround->collisionEnter, 0);
}

// A box on a shelf rests as a kinematic trigger and falls as a dynamic
// solid body: a touching pair that changes kind ends as the old kind and
// begins as the new one, on both sides.
TEST_F(PhysicsEventsTest, ATouchingPairThatChangesKindExitsTheOldKindAndEntersTheNew) {
  GameObject* shelf = Ground();
  auto* onShelf = shelf->AddComponent<Recorder>();
  // Half a unit up, the unit box has its bottom exactly at ground level, so the pair touches from
  // the first step without any fall.
  Rigidbody* box = DynamicBox("box", {0, 0.5f, 0});
  box->SetIsKinematic(true);
  box->GetComponent<Collider>()->SetIsTrigger(true);
  auto* onBox = box->gameObject()->AddComponent<Recorder>();
  Steps(5);
  const std::vector<std::string> resting{"TriggerEnter"};
  EXPECT_EQ(onShelf->log, resting);
  EXPECT_EQ(onBox->log, resting);

  // Released: still touching, now as a solid body.
  box->SetIsKinematic(false);
  // Both switches are set before the next step, so the simulation meets one change, from kinematic
  // trigger to dynamic solid, and not a state halfway.
  box->GetComponent<Collider>()->SetIsTrigger(false);
  Steps(20);
  // The exit of the old kind must come before the enter of the new one. A handler that tracks the
  // current kind would otherwise clear what it had just set.
  const std::vector<std::string> released{"TriggerEnter", "TriggerExit", "CollisionEnter"};
  EXPECT_EQ(onShelf->log, released);
  EXPECT_EQ(onBox->log, released);

  // And back to a trigger while it lies there.
  box->GetComponent<Collider>()->SetIsTrigger(true);
  // The switches are set in the opposite order to the release above; the events must again form
  // one clean exit and enter.
  box->SetIsKinematic(true);
  Steps(5);
  const std::vector<std::string> caught{"TriggerEnter", "TriggerExit", "CollisionEnter", "CollisionExit",
                                        "TriggerEnter"};
  EXPECT_EQ(onShelf->log, caught);
  EXPECT_EQ(onBox->log, caught);
}

TEST_F(PhysicsEventsTest, KinematicOrStaticPairsMakeNoCollisionEvents) {
  Ground();
  Rigidbody* a = DynamicBox("a", {0, 0.5f, 0});
  a->SetIsKinematic(true);
  // Half a unit apart, the two unit boxes overlap from x = 0 to 0.5, and both touch the ground.
  // The zero below therefore covers kinematic against kinematic as well as kinematic against
  // static.
  Rigidbody* b = DynamicBox("b", {0.5f, 0.5f, 0});
  b->SetIsKinematic(true);
  auto* onA = a->gameObject()->AddComponent<Recorder>();
  Steps(10);
  EXPECT_EQ(onA->collisionEnter, 0);
  b->SetIsKinematic(false);  // one dynamic side: now they report
  Steps(2);
  // Box a is still kinematic on static ground, which stays silent, so this one event must come
  // from b.
  EXPECT_EQ(onA->collisionEnter, 1);
}

TEST_F(PhysicsEventsTest, IgnoredLayersPassThroughEachOther) {
  constexpr int kGround = 8, kBoxes = 9;
  GameObject* ground = Ground(0, kGround);
  auto* onGround = ground->AddComponent<Recorder>();
  Physics::IgnoreLayerCollision(kGround, kBoxes);
  // Asked with the layers swapped: the setting belongs to the pair, not to a direction.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kBoxes, kGround));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kGround, kGround));
  Rigidbody* ghost = DynamicBox("ghost", {0, 1, 0}, {1, 1, 1}, kBoxes);
  Rigidbody* solid = DynamicBox("solid", {3, 1, 0}, {1, 1, 1}, 0);
  Steps(60);
  EXPECT_LT(ghost->transform()->position().y, -2.0f);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(onGround->collisionEnter, 1);  // the solid box only

  // Moving an object onto an ignored layer lets it drop through at once.
  solid->gameObject()->SetLayer(kBoxes);
  Steps(60);
  EXPECT_LT(solid->transform()->position().y, -2.0f);
  // A pair parted by a layer change does get its exit, unlike one whose collider is disabled or
  // destroyed.
  EXPECT_EQ(onGround->collisionExit, 1);

  // Passing false lets the two layers collide again, so a new box on the layer that fell through
  // before now lands.
  Physics::IgnoreLayerCollision(kGround, kBoxes, false);
  Rigidbody* late = DynamicBox("late", {-3, 1, 0}, {1, 1, 1}, kBoxes);
  Steps(60);
  EXPECT_NEAR(late->transform()->position().y, 0.5f, 0.05f);
  // Layers run from 0 to 31; an index beyond that is reported as an error in the log.
  Physics::IgnoreLayerCollision(40, 1);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "outside 0..31"));
}

TEST_F(PhysicsEventsTest, DisabledOrDestroyedCollidersLeaveTheWorldWithoutEvents) {
  GameObject* ground = Ground();
  auto* onGround = ground->AddComponent<Recorder>();
  Rigidbody* box = DynamicBox("box", {0, 0.6f, 0});
  Steps(30);
  ASSERT_EQ(onGround->collisionEnter, 1);
  box->GetComponent<Collider>()->SetEnabled(false);
  Steps(30);
  EXPECT_LT(box->transform()->position().y, -0.5f);  // nothing holds it
  // Disabling the collider ends the contact without an exit, so code that pairs enters with exits
  // must not wait for one here.
  EXPECT_EQ(onGround->collisionExit, 0);
  Rigidbody* second = DynamicBox("second", {0, 0.6f, 0});
  Steps(30);
  engine::DestroyImmediate(second->gameObject());
  Steps(5);
  // The second box adds its own enter, and destroying it while it touches the ground again brings
  // no exit.
  EXPECT_EQ(onGround->collisionEnter, 2);
  EXPECT_EQ(onGround->collisionExit, 0);
}

TEST_F(PhysicsEventsTest, AHandlerMayDestroyObjectsDuringDelivery) {
  struct Destroyer : engine::Behaviour {
    // Destroys the other object from inside the callback, while the engine is still delivering the
    // step's events.
    void OnCollisionEnter(const engine::Collision& c) override { engine::DestroyImmediate(c.gameObject()); }
  };
  Ground()->AddComponent<Destroyer>();
  // Equal heights make the five boxes land together, so several events fall due while earlier
  // handlers are already destroying objects. The 2-unit spacing keeps the boxes from touching each
  // other.
  for (int i = 0; i < 5; ++i) DynamicBox("box", {static_cast<float>(i) * 2, 0.6f, 0});
  Steps(30);
  // All five share one name, so a null result means that none of them is left.
  EXPECT_EQ(engine::GameObject::Find("box"), nullptr);
}

}  // namespace

namespace {

using namespace physics_test;

class PhysicsRestTest : public engine::testing::EngineTest {};

TEST_F(PhysicsRestTest, ABodyAsleepOnTheGroundKeepsItsContactThroughAShapeChange) {
  GameObject* ground = Ground();
  auto* onGround = ground->AddComponent<Recorder>();
  engine::Rigidbody* box = DynamicBox("box", {0, 0.5f, 0});
  StepSeconds(3.0, 0.02);  // settles and falls asleep
  // The rest of the test is about a sleeping body, so it makes no sense to go on if the box is
  // still awake.
  ASSERT_TRUE(box->IsSleeping());
  ASSERT_EQ(onGround->collisionEnter, 1);
  // The handle spans y 1.0 to 1.4: it stands on the box's top face and never reaches the ground,
  // so it cannot add an enter of its own.
  GameObject* handle = Box("handle", {0, 1.2f, 0}, {0.2f, 0.4f, 0.2f});
  handle->transform()->SetParent(box->transform());  // the body is rebuilt with two pieces
  StepFrames(5, 0.02);
  EXPECT_TRUE(box->IsSleeping());
  EXPECT_EQ(onGround->collisionExit, 0);
  EXPECT_EQ(onGround->collisionEnter, 1);
  box->WakeUp();
  StepFrames(5, 0.02);
  EXPECT_EQ(onGround->collisionExit, 0);  // awake again and still on the ground
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsRestTest, RemovingTheBodyLeavesItsColliderStatic) {
  Ground();
  engine::Rigidbody* box = DynamicBox("box", {0, 3, 0});
  StepFrames(5, 0.02);
  // Fetched before the body is destroyed, since box must not be used after that; the object and
  // its collider live on.
  GameObject* go = box->gameObject();
  engine::DestroyImmediate(box);
  const float y = go->transform()->position().y;
  StepFrames(20, 0.02);
  EXPECT_FLOAT_EQ(go->transform()->position().y, y);
  engine::RaycastHit hit;
  // The box hangs above the ground, so a ray from y = 10 meets it first. A hit without a rigidbody
  // shows that the collider stayed in the world as a static one.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.gameObject, go);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

// A trigger volume that grows and shrinks with its object (a marked box
// pulsing) is where its new size puts it, for rays and for trigger events:
// grown, it reaches a box beside it; shrunk again, it leaves it. Its centre,
// off the object's origin, scales with it.
TEST_F(PhysicsEventsTest, AResizedTriggerReachesAndLeavesWhatItsNewSizeCovers) {
  enum class Holder { STATIC, OWN_KINEMATIC_BODY, KINEMATIC_PARENT };
  struct Case {
    const char* name;
    Holder holder;
    bool reports;  // a static trigger beside a static box makes no events
  };
  const std::vector<Case> cases = {
      {"static trigger", Holder::STATIC, false},
      {"trigger on its own kinematic body", Holder::OWN_KINEMATIC_BODY, true},
      {"trigger on a child of a kinematic body", Holder::KINEMATIC_PARENT, true},
  };
  // At scale 4 the volume spans x -2 to 2 and z 2 to 6, so this ray goes through it. If the centre
  // did not scale along, the volume would span z -1 to 3 and the ray at z = 4.8 would miss.
  const engine::Ray down{{1.5f, 10, 4.8f}, {0, -1, 0}};  // misses the unit volume and the neighbour
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* neighbour = Box("neighbour", {0, 0, 5});  // spans z 4.5..5.5
    GameObject* pulse = Box("pulse", {0, 0, 0});
    auto* volume = pulse->GetComponent<Collider>();
    volume->SetIsTrigger(true);
    volume->SetCenter({0, 0, 1});  // spans z 0.5..1.5; four times larger, 2..6
    GameObject* scaled = pulse;
    if (c.holder == Holder::OWN_KINEMATIC_BODY) pulse->AddComponent<Rigidbody>()->SetIsKinematic(true);
    if (c.holder == Holder::KINEMATIC_PARENT) {
      GameObject* parent = GameObject::Create("carrier");
      parent->AddComponent<Rigidbody>()->SetIsKinematic(true);
      pulse->transform()->SetParent(parent->transform(), true);
    }
    auto* onPulse = pulse->AddComponent<Recorder>();
    engine::RaycastHit hit;
    Steps(3);
    EXPECT_EQ(onPulse->triggerEnter, 0);
    EXPECT_FALSE(Physics::Raycast(down, hit, 20, ~0u, engine::EQueryTriggerInteraction::COLLIDE));

    scaled->transform()->SetLocalScale({4, 4, 4});
    // Cast before any step, so the query itself has to pick up the new scale.
    ASSERT_TRUE(Physics::Raycast(down, hit, 20, ~0u, engine::EQueryTriggerInteraction::COLLIDE));
    EXPECT_EQ(hit.gameObject, pulse);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);  // the grown volume's top is at y = 2
    Steps(3);
    EXPECT_EQ(onPulse->triggerEnter, c.reports ? 1 : 0);
    if (c.reports) {
      ASSERT_FALSE(onPulse->others.empty());
      EXPECT_EQ(onPulse->others.back(), neighbour->GetComponent<Collider>());
    }

    scaled->transform()->SetLocalScale({1, 1, 1});
    Steps(3);
    EXPECT_EQ(onPulse->triggerExit, c.reports ? 1 : 0);
    EXPECT_FALSE(Physics::Raycast(down, hit, 20, ~0u, engine::EQueryTriggerInteraction::COLLIDE));
    EXPECT_EQ(onPulse->triggerEnter, c.reports ? 1 : 0);  // nothing entered again
    // With a carrier the root is the parent, which takes the pulse with it; otherwise the root is
    // the pulse itself. The next case builds its boxes in the same places, so these must be gone.
    engine::DestroyImmediate(pulse->transform()->root()->gameObject());
    engine::DestroyImmediate(neighbour);
    Steps(1);
  }
}

}  // namespace
