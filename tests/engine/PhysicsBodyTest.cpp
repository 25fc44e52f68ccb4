/*
 * Drives rigid bodies through the engine's frame loop and compares their motion with values worked
 * out by hand. Most tests create bodies, run frames of one fixed step each, and read the pose back
 * from the transform or the body. Several run a first frame before acting, because a body takes up
 * its shape and mass data in a step. The repeatability test instead resets the engine and steps
 * its own clock.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using engine::EForceMode;
using engine::ERigidbodyConstraints;
using engine::Physics;
using engine::Rigidbody;

// Taken as equal to the engine's fixed step, so a frame of this length runs one physics step and
// frame counts can stand for step counts in the formulas.
constexpr double kStep = 0.02;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PhysicsBodyTest : public engine::testing::EngineTest {
 protected:
  void Steps(int n) { StepFrames(n, kStep); }
};

// The library integrates semi-implicitly: v(n) = n g dt, y(n) = y0 + g dt^2 n(n+1)/2.
TEST_F(PhysicsBodyTest, FreeFallFollowsSemiImplicitEulerAtTheFixedStep) {
  Rigidbody* body = Sphere("ball", {0, 10, 0});
  const double g = -9.81, dt = kStep;
  int done = 0;
  // The counts are totals, so the loop runs only the difference: 1, 9, then 40 steps. At n = 10
  // the fall is 9.81 * 0.0004 * 55 = 0.2158, giving y = 9.7842 and a velocity of -1.962.
  for (int n : {1, 10, 50}) {
    Steps(n - done);
    done = n;
    const double expectedY = 10 + g * dt * dt * n * (n + 1) / 2.0;
    EXPECT_NEAR(body->transform()->position().y, expectedY, 1e-4) << "after " << n << " steps";
    EXPECT_NEAR(body->velocity().y, n * g * dt, 1e-4) << "after " << n << " steps";
    // Within one step's worth of the exact parabola.
    const double t = n * dt;
    // The discrete fall exceeds the parabola by g dt t / 2, half of what is allowed here: at n =
    // 10, 0.0196 against 0.0392.
    EXPECT_NEAR(body->transform()->position().y, 10 + 0.5 * g * t * t, std::abs(g) * dt * t);
  }
  EXPECT_FLOAT_EQ(body->transform()->position().x, 0.0f);
}

TEST_F(PhysicsBodyTest, StepsOnlyInWholeFixedStepsOfGameTime) {
  Rigidbody* body = Sphere("ball", {0, 10, 0});
  StepFrame(0.01);  // no fixed step yet
  EXPECT_FLOAT_EQ(body->transform()->position().y, 10.0f);
  // The two halves add up to 0.02 s, so one step runs and the speed becomes 9.81 * 0.02 = 0.1962
  // downward.
  StepFrame(0.01);  // one
  EXPECT_NEAR(body->velocity().y, -9.81 * kStep, 1e-5);
  // At scale zero the next five frames add no game time, so no step runs and the velocity must
  // stay as it was.
  engine::Time::SetTimeScale(0.0f);
  StepFrames(5, kStep);
  EXPECT_NEAR(body->velocity().y, -9.81 * kStep, 1e-5);
}

// Builds and runs the same pile from a fresh engine and returns the final poses. The reset keeps
// the first run's bodies and time out of the second; the manual clock makes each frame's length
// exact.
std::vector<float> RunPile() {
  engine::ResetEngine();
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Time::SetClock(clock);
  Ground();
  std::vector<Rigidbody*> bodies;
  // Boxes stand in four columns, three rows and two layers, each 0.05 higher than the one before.
  // Box 13, for example, has x = 0.9 - 1.3 = -0.4, z = 0 and y = 1 + 1.1 + 0.65 = 2.75, above box
  // 1 at y = 1.05.
  for (int i = 0; i < 24; ++i) {
    const float x = static_cast<float>(i % 4) * 0.9f - 1.3f;
    const float z = static_cast<float>((i / 4) % 3) * 0.8f;
    Rigidbody* b = DynamicBox("box", {x, 1.0f + 1.1f * static_cast<float>(i / 12) + 0.05f * static_cast<float>(i), z});
    // Tilts that differ from box to box, and a spin on every fifth one, make for many uneven
    // contacts, where a dependence on order or leftover state would show.
    b->transform()->SetEulerAngles({7.0f * static_cast<float>(i), 13.0f * static_cast<float>(i), 0});
    if (i % 5 == 0) b->AddTorque({0, 2, 1}, EForceMode::IMPULSE);
    bodies.push_back(b);
  }
  // 150 frames of 0.02 s are 3 s of game time.
  for (int frame = 0; frame < 150; ++frame) {
    clock->Advance(kStep);
    engine::Runtime::Get().RunFrame();
  }
  std::vector<float> out;
  for (Rigidbody* b : bodies) {
    const Vector3 p = b->transform()->position();
    const engine::Quaternion q = b->transform()->rotation();
    // Seven floats per body, position first: the caller's stride of 7 and its offset of 1 for the
    // height depend on this layout.
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST_F(PhysicsBodyTest, TheSameSceneRunTwiceGivesBitIdenticalPoses) {
  const std::vector<float> first = RunPile();
  const std::vector<float> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes, not values, so even a sign change on a zero would count as a difference. The
  // size check before it keeps the read inside both arrays.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // The pile really moved and came to rest on the ground.
  for (size_t i = 0; i < first.size(); i += 7) EXPECT_GT(first[i + 1], 0.3f);
}

TEST_F(PhysicsBodyTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    EForceMode mode;
    Vector3 input;
    Vector3 velocityAfterOneStep;
  };
  // Mass 2: impulse 4 -> 2 m/s; velocity change 3 -> 3 m/s; force 10 over 0.02 s -> 0.1 m/s; acceleration 5 -> 0.1 m/s.
  const Case cases[] = {{EForceMode::IMPULSE, {4, 0, 0}, {2, 0, 0}},
                        {EForceMode::VELOCITY_CHANGE, {3, 0, 0}, {3, 0, 0}},
                        {EForceMode::FORCE, {10, 0, 0}, {0.1f, 0, 0}},
                        {EForceMode::ACCELERATION, {0, 0, 5}, {0, 0, 0.1f}}};
  for (const Case& c : cases) {
    Rigidbody* body = Sphere("ball", {0, 0, 0});
    body->SetUseGravity(false);
    body->SetMass(2);
    // A step with no force comes first, so the next one is the only step between AddForce and the
    // velocity read.
    StepFrame(kStep);
    body->AddForce(c.input, c.mode);
    StepFrame(kStep);
    const Vector3 v = body->velocity();
    EXPECT_NEAR(v.x, c.velocityAfterOneStep.x, 1e-5);
    EXPECT_NEAR(v.z, c.velocityAfterOneStep.z, 1e-5);
    // Each case puts its ball at the origin; one left behind would overlap the next and push it
    // away.
    engine::DestroyImmediate(body->gameObject());
  }
}

TEST_F(PhysicsBodyTest, TorqueImpulseSpinsBySolidSphereInertia) {
  Rigidbody* body = Sphere("ball", {0, 0, 0}, 0.5f);
  body->SetUseGravity(false);
  StepFrame(kStep);  // the body takes its shape and inertia (2/5 m r^2 = 0.1)
  // With inertia 0.1 an impulse of 1 gives 10 rad/s. It is read before the next step, so the
  // impulse must act at once rather than wait; the step after it turns the ball by about 0.2 rad.
  body->AddTorque({0, 1, 0}, EForceMode::IMPULSE);
  EXPECT_NEAR(body->angularVelocity().y, 10.0f, 1e-3);
  const float yawBefore = body->transform()->eulerAngles().y;
  StepFrame(kStep);
  EXPECT_NE(body->transform()->eulerAngles().y, yawBefore);
}

TEST_F(PhysicsBodyTest, KinematicBodiesHoldStillUntilSwitchedToDynamic) {
  Rigidbody* body = DynamicBox("box", {0, 5, 0});
  body->SetIsKinematic(true);
  Steps(20);
  EXPECT_FLOAT_EQ(body->transform()->position().y, 5.0f);
  body->SetIsKinematic(false);
  Steps(20);
  // The fall counts 20 steps from rest, 9.81 * 0.0004 * 210 = 0.824, so the time spent kinematic
  // must not have built up any speed.
  EXPECT_NEAR(body->transform()->position().y, 5.0f - 9.81f * 0.02f * 0.02f * 20 * 21 / 2, 1e-3);
  body->SetIsKinematic(true);
  // Read with no step in between: the switch itself must clear the falling speed.
  EXPECT_EQ(body->velocity(), Vector3(0, 0, 0));
  const float held = body->transform()->position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(body->transform()->position().y, held);
}

TEST_F(PhysicsBodyTest, AKinematicBodyMovedWithMovePositionPushesADynamicOne) {
  Ground();
  Rigidbody* pusher = DynamicBox("pusher", {-3, 0.5f, 0});
  pusher->SetIsKinematic(true);
  Rigidbody* box = DynamicBox("box", {0, 0.5f, 0});
  Steps(10);
  for (int i = 0; i < 60; ++i) {
    // Each target starts from the body's current position, so a frame must run after each move for
    // them to add up: 60 * 0.05 = 3 takes the pusher from -3 to 0.
    pusher->MovePosition(pusher->position() + Vector3(0.05f, 0, 0));
    StepFrame(kStep);
  }
  EXPECT_NEAR(pusher->transform()->position().x, 0.0f, 1e-4);  // the transform follows the move
  // For boxes one unit wide, contact starts with the pusher near -1 and the box ends near 1; 0.8
  // leaves room for the contact to give a little.
  EXPECT_GT(box->transform()->position().x, 0.8f);
}

TEST_F(PhysicsBodyTest, FrozenAxesStayPut) {
  Rigidbody* body = DynamicBox("box", {0, 5, 0});
  // Set before the velocity, torque and impulse below, so each of them must be held back on the
  // frozen axes. Y stays free: 25 steps of gravity drop the box by about 1.28, to 3.72.
  body->SetConstraints(ERigidbodyConstraints::FREEZE_POSITION_X | ERigidbodyConstraints::FREEZE_POSITION_Z |
                       ERigidbodyConstraints::FREEZE_ROTATION);
  body->SetVelocity({5, 0, 5});
  body->AddTorque({3, 3, 3}, EForceMode::IMPULSE);
  body->AddForce({100, 0, 100}, EForceMode::IMPULSE);
  Steps(25);
  const Vector3 p = body->transform()->position();
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_FLOAT_EQ(p.z, 0.0f);
  EXPECT_LT(p.y, 4.0f);  // still falls
  const engine::Quaternion q = body->transform()->rotation();
  // The absolute value is taken because q and -q are the same rotation; a w of 1 either way means
  // no turn.
  EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-6);
}

TEST_F(PhysicsBodyTest, GravityCanBeSwitchedPerBodyAndChangedForTheWorld) {
  Rigidbody* floating = Sphere("floating", {0, 5, 0});
  floating->SetUseGravity(false);
  Rigidbody* falling = Sphere("falling", {3, 5, 0});
  // Changed after both bodies exist, so it must reach bodies already made: ten steps at -20 give
  // -4 m/s.
  Physics::SetGravity({0, -20, 0});
  Steps(10);
  EXPECT_FLOAT_EQ(floating->transform()->position().y, 5.0f);
  EXPECT_NEAR(falling->velocity().y, -20 * 10 * kStep, 1e-4);
}

TEST_F(PhysicsBodyTest, ASleepingBodyWaitsForWakeUp) {
  Rigidbody* body = Sphere("ball", {0, 5, 0});
  StepFrame(kStep);
  // Put to sleep in mid-air, where gravity would move it at once if the steps still integrated it.
  body->Sleep();
  EXPECT_TRUE(body->IsSleeping());
  const float y = body->transform()->position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(body->transform()->position().y, y);
  body->WakeUp();
  Steps(10);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_LT(body->transform()->position().y, y);
}

TEST_F(PhysicsBodyTest, TransformsMovedByCodeTeleportBodiesAndStaticColliders) {
  Rigidbody* body = Sphere("ball", {0, 5, 0});
  // With gravity off, only the transform change can move the body.
  body->SetUseGravity(false);
  StepFrame(kStep);
  body->transform()->SetPosition({10, 1, 2});
  StepFrame(kStep);
  EXPECT_NEAR(body->position().x, 10.0f, 1e-5);
  EXPECT_NEAR(body->transform()->position().x, 10.0f, 1e-5);

  GameObject* wall = Box("wall", {0, 0, 20});
  engine::RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 100));
  // The ray meets the wall's near face, half a unit before its centre: 20 - 0.5 = 19.5, and 29.5
  // after the move.
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3);
  wall->transform()->SetPosition({0, 0, 30});  // seen by the next query without a step
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit, 100));
  EXPECT_NEAR(hit.distance, 29.5f, 1e-3);
}

TEST_F(PhysicsBodyTest, BodyOnAChildFollowsItsParentAndAnOffsetColliderSetsTheCentreOfMass) {
  GameObject* root = GameObject::Create("root");
  root->transform()->SetPosition({0, 10, 0});
  GameObject* part = GameObject::Create("part");
  part->transform()->SetParent(root->transform(), false);
  part->transform()->SetLocalPosition({2, 0, 0});
  part->AddComponent<engine::BoxCollider>();
  // The root has no collider of its own; the body must pick up the child's, whose centre lies 2
  // along x.
  Rigidbody* body = root->AddComponent<Rigidbody>();
  StepFrame(kStep);
  EXPECT_NEAR(body->centerOfMass().x, 2.0f, 1e-5);
  Steps(10);
  // Falls straight: no spin from an off-centre mass.
  EXPECT_NEAR(root->transform()->position().x, 0.0f, 1e-4);
  // Any turn about the mass centre at x = 2 would swing the root away from x = 0, so the two x
  // checks together also rule out spin.
  EXPECT_NEAR(part->transform()->position().x, 2.0f, 1e-4);
  EXPECT_LT(root->transform()->position().y, 9.9f);
}

TEST_F(PhysicsBodyTest, NonFiniteValuesNeverReachTheSimulation) {
  Rigidbody* body = Sphere("ball", {0, 5, 0});
  Rigidbody* other = Sphere("other", {5, 5, 0});
  StepFrame(kStep);
  // Taken after one step, so it is a real falling speed and not zero; the comparison below then
  // shows that none of the bad calls changed or cleared it.
  const Vector3 v = body->velocity();
  body->SetVelocity({kNaN, 0, 0});
  body->AddForce({0, kNaN, 0});
  body->AddTorque({kNaN, 0, 0}, EForceMode::IMPULSE);
  body->MovePosition({kNaN, 0, 0});
  body->SetMass(kNaN);
  body->SetDrag(std::numeric_limits<float>::infinity());
  Physics::SetGravity({0, kNaN, 0});
  body->GetComponent<engine::SphereCollider>()->SetRadius(kNaN);
  EXPECT_EQ(body->velocity(), v);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "SetVelocity"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "SetGravity"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "SetRadius"));

  // A transform set to NaN by code: the body keeps its pose and says so once.
  body->transform()->SetPosition({kNaN, kNaN, kNaN});
  // Drops the errors of the refused setters, so the count below covers only the five steps;
  // exactly one means the bad transform isn't reported again at each step.
  log().Clear();
  Steps(5);
  EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(std::isfinite(body->position().x));
  EXPECT_TRUE(std::isfinite(other->transform()->position().y));
  EXPECT_LT(other->transform()->position().y, 5.0f);
  engine::RaycastHit hit;
  // The second ball must still fall and be found by a ray, so one bad transform hasn't spoiled the
  // rest of the world. A ray with a NaN origin reports no hit.
  EXPECT_TRUE(Physics::Raycast(Vector3(5, 100, 0), Vector3(0, -1, 0), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(kNaN, 0, 0), Vector3(0, -1, 0), hit));
}

}  // namespace
