// Wheels on real physics: a four-wheeled box on a static slab, checked
// against Hooke's law, Newton's second law and rolling geometry.
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/physics/WheelCollider.h"
#include "engine/testing/EngineTest.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using engine::Rigidbody;
using engine::WheelCollider;
using engine::WheelHit;

constexpr double kStep = 0.02;
constexpr float kMass = 1000.0f;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.3f;
constexpr float kSpring = 35000.0f;
constexpr float kG = 9.81f;
// Wheel mounts below the chassis centre, and the chassis' half height.
constexpr float kMountDrop = 0.25f;

struct Car {
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
};

class PhysicsWheelTest : public engine::testing::EngineTest {
 protected:
  void Steps(int n) { StepFrames(n, kStep); }

  Car MakeCar(const Vector3& position = {0, 1.2f, 0}) {
    Car car;
    GameObject* chassis = Box("Chassis", position, {1.8f, 0.5f, 4.0f});
    car.body = chassis->AddComponent<Rigidbody>();
    car.body->SetMass(kMass);
    for (const Vector3 local : {Vector3{-0.9f, -kMountDrop, 1.4f}, Vector3{0.9f, -kMountDrop, 1.4f},
                                Vector3{-0.9f, -kMountDrop, -1.4f}, Vector3{0.9f, -kMountDrop, -1.4f}}) {
      GameObject* go = GameObject::Create("Wheel");
      go->transform()->SetParent(chassis->transform(), false);
      go->transform()->SetLocalPosition(local);
      auto* wheel = go->AddComponent<WheelCollider>();
      wheel->SetRadius(kRadius);
      wheel->SetSuspensionDistance(kTravel);
      wheel->SetSuspensionSpring(kSpring);
      wheel->SetSuspensionDamper(4500.0f);
      car.wheels.push_back(wheel);
    }
    return car;
  }

  static void SetMotor(const Car& car, float torque) {
    for (WheelCollider* w : car.wheels) w->SetMotorTorque(torque);
  }
};

// At rest each spring carries a quarter of the weight: compression m g / 4k.
TEST_F(PhysicsWheelTest, ACarSettlesOnItsSpringsAtTheHeightHookesLawGives) {
  Ground();
  Car car = MakeCar();
  Steps(250);
  const float compression = kMass * kG / 4.0f / kSpring;
  const float expected = kRadius + (kTravel - compression) + kMountDrop;
  EXPECT_NEAR(car.body->transform()->position().y, expected, 0.005f);
  EXPECT_NEAR(glm::length(car.body->velocity()), 0.0f, 0.01f);
  for (WheelCollider* w : car.wheels) {
    ASSERT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, kMass * kG / 4.0f, 5.0f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject()->GetName(), "Ground");
    Vector3 centre;
    engine::Quaternion turn;
    w->GetWorldPose(centre, turn);
    EXPECT_NEAR(centre.y, kRadius, 0.005f);  // the wheel stands on the ground
  }
  EXPECT_EQ(car.wheels[0]->attachedRigidbody(), car.body);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

// Free-rolling wheels pass all of the motor's torque on: a = 4 T / (r m).
TEST_F(PhysicsWheelTest, MotorTorqueAcceleratesTheCarForwardAndTheWheelsRollWithIt) {
  Ground();
  Car car = MakeCar();
  Steps(150);
  const float z0 = car.body->transform()->position().z;
  const float torque = 200.0f;
  SetMotor(car, torque);
  Steps(50);  // one second
  const float expectedSpeed = 4.0f * torque / kRadius / kMass * 1.0f;
  EXPECT_NEAR(car.body->velocity().z, expectedSpeed, 0.05f * expectedSpeed);
  EXPECT_NEAR(car.body->velocity().x, 0.0f, 0.01f);
  const float travelled = car.body->transform()->position().z - z0;
  EXPECT_NEAR(travelled, 0.5f * expectedSpeed, 0.1f * expectedSpeed);
  // Rolling without slip: n = v / (2 pi r) turns a second; the top of the wheel leads.
  const float expectedRpm = car.body->velocity().z / (2 * std::numbers::pi_v<float> * kRadius) * 60.0f;
  for (WheelCollider* w : car.wheels) {
    EXPECT_NEAR(w->rpm(), expectedRpm, 0.05f * expectedRpm);
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.0f);
    EXPECT_LT(hit.forwardSlip, 1.0f);
    EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-3f);
  }
  Vector3 centre;
  engine::Quaternion turn;
  car.wheels[0]->GetWorldPose(centre, turn);
  const float spin = travelled / kRadius;  // radians rolled
  const Vector3 top = turn * Vector3{0, 1, 0};
  EXPECT_NEAR(std::remainder(std::atan2(top.z, top.y) - spin, 2 * std::numbers::pi_v<float>), 0.0f, 0.05f);
}

TEST_F(PhysicsWheelTest, BrakeTorqueStopsTheCarAndDoesNotDriveItBackwards) {
  Ground();
  Car car = MakeCar();
  Steps(100);
  SetMotor(car, 300.0f);
  Steps(100);
  ASSERT_GT(car.body->velocity().z, 2.0f);
  SetMotor(car, 0.0f);
  for (WheelCollider* w : car.wheels) w->SetBrakeTorque(1500.0f);
  Steps(150);
  EXPECT_NEAR(car.body->velocity().z, 0.0f, 0.02f);
  const float stopped = car.body->transform()->position().z;
  Steps(50);
  EXPECT_NEAR(car.body->transform()->position().z, stopped, 0.01f);
  // A brake stronger than the motor holds the car.
  SetMotor(car, 300.0f);
  Steps(50);
  EXPECT_NEAR(car.body->transform()->position().z, stopped, 0.01f);
}

// The world is left-handed with y up: turning right moves a forward-driving
// car towards +x and its heading clockwise seen from above.
TEST_F(PhysicsWheelTest, PositiveSteerAngleTurnsTheCarToTheRight) {
  Ground();
  struct Case {
    float steer;
    float side;  // sign of the x the car drifts to
  };
  for (const Case c : {Case{20.0f, 1.0f}, Case{-20.0f, -1.0f}}) {
    SCOPED_TRACE(c.steer);
    Car car = MakeCar({c.side * 10.0f, 1.2f, 0});
    Steps(100);
    car.wheels[0]->SetSteerAngle(c.steer);
    car.wheels[1]->SetSteerAngle(c.steer);
    SetMotor(car, 150.0f);
    Steps(150);
    const Vector3 forward = car.body->transform()->forward();
    EXPECT_GT(c.side * forward.x, 0.2f);
    EXPECT_GT(c.side * (car.body->transform()->position().x - c.side * 10.0f), 0.3f);
    EXPECT_GT(c.side * car.body->angularVelocity().y, 0.0f);  // +y is clockwise from above
    car.body->gameObject()->SetActive(false);
  }
}

TEST_F(PhysicsWheelTest, AWheelWithoutADynamicBodyLogsAnErrorAndDoesNothing) {
  Ground();
  GameObject* loose = GameObject::Create("LooseWheel");
  loose->transform()->SetPosition({0, 0.5f, 0});
  WheelCollider* wheel = loose->AddComponent<WheelCollider>();
  wheel->SetMotorTorque(100.0f);
  Car kinematic = MakeCar({5, 1.2f, 0});
  kinematic.body->SetIsKinematic(true);
  Steps(20);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[WheelCollider] LooseWheel has no Rigidbody"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "the body Chassis is kinematic"));
  EXPECT_FALSE(wheel->isGrounded());
  EXPECT_EQ(wheel->attachedRigidbody(), nullptr);
  EXPECT_FLOAT_EQ(wheel->rpm(), 0.0f);
  WheelHit hit;
  EXPECT_FALSE(wheel->GetGroundHit(hit));
  // Reported once, not every step.
  const size_t errors = log().Count(engine::LogType::Error);
  Steps(20);
  EXPECT_EQ(log().Count(engine::LogType::Error), errors);
  // Made dynamic, the car's wheels take hold.
  kinematic.body->SetIsKinematic(false);
  Steps(100);
  EXPECT_TRUE(kinematic.wheels[0]->isGrounded());
}

TEST_F(PhysicsWheelTest, SettersRefuseValuesThatWouldBreakTheSimulation) {
  GameObject* go = GameObject::Create("Wheel");
  WheelCollider* wheel = go->AddComponent<WheelCollider>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    void (WheelCollider::*set)(float);
    float (WheelCollider::*get)() const;
    float bad;
  };
  for (const Case c : {Case{"SetRadius", &WheelCollider::SetRadius, &WheelCollider::radius, 0.0f},
                       Case{"SetSuspensionDistance", &WheelCollider::SetSuspensionDistance,
                            &WheelCollider::suspensionDistance, -1.0f},
                       Case{"SetSuspensionSpring", &WheelCollider::SetSuspensionSpring,
                            &WheelCollider::suspensionSpring, 0.0f},
                       Case{"SetGrip", &WheelCollider::SetGrip, &WheelCollider::grip, nan},
                       Case{"SetBrakeTorque", &WheelCollider::SetBrakeTorque, &WheelCollider::brakeTorque, -5.0f},
                       Case{"SetMotorTorque", &WheelCollider::SetMotorTorque, &WheelCollider::motorTorque, nan},
                       Case{"SetSteerAngle", &WheelCollider::SetSteerAngle, &WheelCollider::steerAngle,
                            std::numeric_limits<float>::infinity()}}) {
    SCOPED_TRACE(c.what);
    const float before = (wheel->*c.get)();
    (wheel->*c.set)(c.bad);
    EXPECT_EQ((wheel->*c.get)(), before);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, std::string("[WheelCollider] ") + c.what));
  }
}

// A push through the centre of mass moves a body without turning it.
TEST_F(PhysicsWheelTest, CentreOfMassSetByCodeIsWhereForcesPassWithoutTurningTheBody) {
  engine::Physics::SetGravity({0, 0, 0});
  Rigidbody* body = DynamicBox("Plank", {0, 0, 0}, {4, 0.2f, 0.2f});
  body->SetCenterOfMass({1.5f, 0, 0});
  EXPECT_EQ(body->centerOfMass(), (Vector3{1.5f, 0, 0}));
  Steps(1);
  body->AddForceAtPosition({0, 0, 10}, {1.5f, 0, 0}, engine::EForceMode::IMPULSE);
  Steps(5);
  EXPECT_NEAR(glm::length(body->angularVelocity()), 0.0f, 1e-4f);
  EXPECT_GT(body->velocity().z, 0.0f);
  // The transform stays where it was put: only the simulation frame moved.
  EXPECT_NEAR(body->transform()->position().x, 0.0f, 1e-4f);
  body->AddForceAtPosition({0, 0, 10}, {0, 0, 0}, engine::EForceMode::IMPULSE);
  Steps(1);
  EXPECT_GT(glm::length(body->angularVelocity()), 0.1f);
}

}  // namespace
