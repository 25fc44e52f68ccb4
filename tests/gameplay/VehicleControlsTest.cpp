// The prototype car: its arithmetic as tables of the numbers it is built
// from, and driving on real physics, in the shipped demo scene and in cars
// made here with the one setting under test changed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/input/SimulatedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/prototype/NewCarController.h"
#include "gameplay/prototype/NewCarUserControl.h"

namespace {

using engine::EKeyCode;
using engine::GameObject;
using engine::Vector3;
using engine::WheelCollider;

// Step counts in these tests read as time through this value: 50 steps are one simulated second,
// 150 are three and 600 are twelve.
constexpr double kFrame = 0.02;  // one physics step per frame

// The cases use two kinds of car: MakeCar builds one from known numbers on a flat box, while
// LoadDemo takes the car as its scene sets it up. Pure arithmetic cases use neither and construct
// a controller on the stack, with no object, body or wheels behind it.
class VehicleControlsTest : public engine::testing::EngineTest {
 protected:
  void Steps(int n) { StepFrames(n, kFrame); }

  // The box is 1 high and centred at -0.5, so its top face lies at y = 0, and it reaches 200 units
  // from the origin on each side.
  static void Ground() {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
  }

  // A 1000 kg car on four wheels; `configure` changes the settings before it wakes.
  template <typename F>
  NewCarController* MakeCar(F&& configure, int wheels = 4) {
    // At most 4 wheels may be asked for, since each one takes its place from the four mounts
    // below. Every car is created at the same spot, so a test that makes several has to deactivate
    // the old one before it makes the next.
    GameObject* go = GameObject::Create("Car");
    // Kept inactive while the parts are added and the fields are filled, so nothing wakes with a
    // half-built wheel list. Activating the object at the end wakes the controller and the user
    // control together.
    go->SetActive(false);
    go->transform()->SetPosition({0, 1.0f, 0});
    go->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 0.5f, 4.0f});
    go->AddComponent<engine::Rigidbody>()->SetMass(1000.0f);
    auto* car = go->AddComponent<NewCarController>();
    // The controller comes with entries already in these lists. Emptying them makes the wheels
    // appended below start at index 0, and leaves the lists truly empty when no wheels are asked
    // for.
    car->m_WheelColliders.clear();
    car->m_WheelMeshes.clear();
    // The order matters: indices 0 and 1 are the front left and right wheels, 2 and 3 the rear
    // ones. The drive, steering and handbrake cases check wheels by these indices.
    const Vector3 mounts[] = {{-0.9f, -0.25f, 1.4f}, {0.9f, -0.25f, 1.4f}, {-0.9f, -0.25f, -1.4f}, {0.9f, -0.25f, -1.4f}};
    for (int i = 0; i < wheels; ++i) {
      GameObject* w = GameObject::Create("Wheel" + std::to_string(i));
      w->transform()->SetParent(go->transform(), false);
      w->transform()->SetLocalPosition(mounts[i]);
      auto* wheel = w->AddComponent<WheelCollider>();
      wheel->SetRadius(0.35f);
      car->m_WheelColliders.emplace_back(wheel);
      // The visual stays a root object rather than a child of the car, so moving the car does not
      // carry it along through the hierarchy.
      GameObject* mesh = GameObject::Create("WheelMesh" + std::to_string(i));
      car->m_WheelMeshes.emplace_back(mesh);
    }
    car->colWheels = wheels;
    car->m_MaximumSteerAngle = 25;
    car->m_FullTorqueOverAllWheels = 2000;
    car->m_ReverseTorque = 500;
    car->m_BrakeTorque = 1500;
    car->m_Topspeed = 60;
    car->m_SlipLimit = 0.8f;
    // Runs after the defaults so that a test's own values win, even over colWheels, which one
    // broken set-up raises above the number of wheels built.
    configure(*car);
    go->AddComponent<NewCarUserControl>();
    go->SetActive(true);
    return car;
  }
  NewCarController* MakeCar() {
    return MakeCar([](NewCarController&) {});
  }

  // Callers must check the result for null. A failed load is only recorded here, because a fatal
  // assertion cannot be used in a function that returns a value. Each call loads the scene anew,
  // so a car pointer from an earlier call must not be used afterwards.
  NewCarController* LoadDemo() {
    engine::Paths::SetContentPath({});
    engine::Content::Initialise();
    engine::SceneManager::SetBuildScenes({"VehicleDemo"});
    EXPECT_NE(engine::SceneManager::LoadScene("VehicleDemo"), nullptr);
    Steps(50);  // settled on its springs
    return engine::FindObjectOfType<NewCarController>();
  }

  // Passing x before z puts zero at +z: facing +x gives 90, facing -x gives -90. The result stays
  // within -180 to 180, so it suits turns of less than half a circle.
  static float Heading(const NewCarController* car) {
    const Vector3 f = car->transform()->forward();
    return glm::degrees(std::atan2(f.x, f.z));  // clockwise from +z seen from above
  }
};

// ---- the arithmetic ---------------------------------------------------------

TEST_F(VehicleControlsTest, MoveClampsItsInputsAndANegativeVerticalBrakes) {
  Ground();
  NewCarController* car = MakeCar();
  Steps(2);
  struct Case {
    float steering, accel, footbrake, handbrake;
    float steerAngle, accelInput, brakeInput;
  };
  // Steering is limited to -1..1 and scaled by the 25 degree maximum, so 2.0 gives 25 and -0.5
  // gives -12.5. Throttle is limited to 0..1. The footbrake counts only when negative and is
  // stored with its sign flipped: -3 becomes 1, -0.25 becomes 0.25 and +0.5 becomes 0.
  for (const Case c : {Case{2.0f, 1.5f, -3.0f, 2.0f, 25.0f, 1.0f, 1.0f},
                       Case{-0.5f, -1.0f, 0.5f, -1.0f, -12.5f, 0.0f, 0.0f},
                       Case{0.2f, 0.4f, -0.25f, 0.0f, 5.0f, 0.4f, 0.25f}}) {
    SCOPED_TRACE(c.steering);
    car->Move(c.steering, c.accel, c.footbrake, c.handbrake);
    EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), c.steerAngle);
    EXPECT_FLOAT_EQ(car->AccelInput(), c.accelInput);
    EXPECT_FLOAT_EQ(car->BrakeInput(), c.brakeInput);
  }
}

// 1 mph is exactly 0.44704 m/s, 1 km/h is 1 / 3.6 m/s.
TEST_F(VehicleControlsTest, SpeedCapCutsTheVelocityToTheTopSpeedInItsUnit) {
  struct Case {
    SpeedType unit;
    float top, speed, capped;
  };
  // A top speed of 60 mph is about 26.8 m/s, so 26 passes unchanged and 30 is cut. In km/h the
  // same 60 is about 16.7 m/s, which leaves 16 alone. The slanted direction shows that the cut
  // shortens the vector without turning it.
  for (const Case c : {Case{SpeedType::MPH, 200, 100, 200 * 0.44704f}, Case{SpeedType::KPH, 200, 100, 200 / 3.6f},
                       Case{SpeedType::MPH, 60, 26.0f, 26.0f}, Case{SpeedType::KPH, 60, 16.0f, 16.0f},
                       Case{SpeedType::MPH, 60, 30.0f, 60 * 0.44704f}}) {
    SCOPED_TRACE(c.speed);
    const Vector3 direction = glm::normalize(Vector3{1, 0.2f, -2});
    const Vector3 out = NewCarController::CappedVelocity(direction * c.speed, c.top, c.unit);
    EXPECT_NEAR(glm::length(out), c.capped, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(out), direction), 1.0f, 1e-5f);
  }
  EXPECT_NEAR(NewCarController::SpeedIn(SpeedType::MPH, 0.44704f), 1.0f, 1e-5f);
}

// The gears and revs compare the speed with the top speed in the top
// speed's own unit, so a car set in km/h reaches its top gear too.
TEST_F(VehicleControlsTest, SpeedRatioComparesLikeWithLike) {
  Ground();
  struct Case {
    SpeedType unit;
    float top, metresPerSecond, ratio;
  };
  // 22.352 m/s is 50 mph, half of 100, and 50 / 3.6 m/s is 50 km/h, again half. A top speed of
  // zero must give a ratio of 0 instead of a division by zero.
  for (const Case c : {Case{SpeedType::MPH, 100, 22.352f, 0.5f}, Case{SpeedType::KPH, 100, 50 / 3.6f, 0.5f},
                       Case{SpeedType::KPH, 100, 100 / 3.6f, 1.0f}, Case{SpeedType::MPH, 0, 10.0f, 0.0f}}) {
    SCOPED_TRACE(c.metresPerSecond);
    NewCarController* car = MakeCar([&](NewCarController& x) {
      x.m_SpeedType = c.unit;
      x.m_Topspeed = c.top;
    });
    Steps(1);
    // The velocity is set and read back with no step between, so neither gravity nor the wheels
    // can alter it. The switch is shared by the whole physics world and must be on again before
    // the next case steps its own car.
    engine::Physics::SetAutoSimulation(false);
    car->m_Rigidbody->SetVelocity({0, 0, c.metresPerSecond});
    EXPECT_NEAR(car->SpeedRatio(), c.ratio, 1e-4f);
    EXPECT_NEAR(car->CurrentSpeed(), c.metresPerSecond / 0.44704f, 1e-3f);  // always in mph
    engine::Physics::SetAutoSimulation(true);
    // Takes this car out of the way, since the next case builds its car in the same place.
    car->gameObject()->SetActive(false);
  }
}

// Five gears over the speed range: each up-shift at the next fifth, each
// down-shift below the current gear's fifth, one gear per step.
TEST_F(VehicleControlsTest, GearsChangeAtFifthsOfTheTopSpeed) {
  NewCarController car;
  struct Case {
    int gear;
    float ratio;
    int after;
  };
  // In gear g the shift up needs a ratio above (g + 1) / 5 and the shift down one below g / 5.
  // Gear 3 therefore holds at 0.7, between 0.6 and 0.8. Gear 2 at 0.1 drops only to 1 although the
  // speed belongs to gear 0, and gear 4 has nothing above it even at 1.5.
  for (const Case c : {Case{0, 0.19f, 0}, Case{0, 0.21f, 1}, Case{1, 0.19f, 0}, Case{1, 0.41f, 2},
                       Case{2, 0.1f, 1}, Case{3, 0.7f, 3}, Case{3, 0.81f, 4}, Case{4, 1.5f, 4},
                       Case{4, 0.79f, 3}, Case{0, 0.9f, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.gear << " at " << c.ratio);
    car.m_GearNum = c.gear;
    car.GearChanging(c.ratio);
    EXPECT_EQ(car.m_GearNum, c.after);
  }
}

// Revs = u(u(0, b, c(g)), u(b, 1, g), factor) with g = gear / 5 and
// c(x) = 1 - (1 - x)^2; the factor eases towards the speed's place within
// the gear at five times the frame time.
TEST_F(VehicleControlsTest, RevsFollowTheGearAndTheSpeedWithinIt) {
  struct Case {
    int gear;
    float boundary, startFactor, ratio, dt;
    float factor, revs;
  };
  // Traced for gear 4 with boundary 0.5: the low end is 0.5 * 0.96 = 0.48, the high end 0.5 + 0.5
  // * 0.8 = 0.9, and a quarter of the way between them is 0.585. In the one-second rows the start
  // factor already equals its target, so easing changes nothing. In the fifth row the target is
  // 0.5 and 5 * 0.02 = 0.1 of the way is covered, giving 0.05. The last row's speed lies below its
  // gear, and the target stops at 0 instead of going negative.
  for (const Case c : {Case{0, 1.0f, 0.5f, 0.1f, 1.0f, 0.5f, 0.5f},       // halfway through first gear
                       Case{2, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.82f},      // c(0.4) = 0.64
                       Case{0, 0.5f, 1.0f, 0.2f, 1.0f, 1.0f, 0.5f},       // top of first gear
                       Case{4, 0.5f, 0.25f, 0.85f, 1.0f, 0.25f, 0.585f},  // c(0.8) = 0.96
                       Case{1, 1.0f, 0.0f, 0.3f, 0.02f, 0.05f, 0.36f + 0.64f * 0.05f},
                       Case{1, 1.0f, 0.0f, 0.0f, 0.02f, 0.0f, 0.36f}}) {
    SCOPED_TRACE(::testing::Message() << "gear " << c.gear << " ratio " << c.ratio);
    NewCarController car;
    car.m_GearNum = c.gear;
    car.m_RevRangeBoundary = c.boundary;
    car.m_GearFactor = c.startFactor;
    car.CalculateRevs(c.ratio, c.dt);
    EXPECT_NEAR(car.m_GearFactor, c.factor, 1e-5f);
    EXPECT_NEAR(car.Revs(), c.revs, 1e-5f);
  }
  EXPECT_FLOAT_EQ(NewCarController::CurveFactor(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(NewCarController::ULerp(2, 4, 1.5f), 5.0f);  // not clamped
}

TEST_F(VehicleControlsTest, TractionControlTakesTorqueAwayWhileAWheelSlipsAndGivesItBackUpToFull) {
  struct Case {
    float slip, current;
    float after;
  };
  // With these settings a call moves the torque by 5. 198 would become 203 and is held at the full
  // 200. A torque already below zero is raised even while the wheel slips, so -1 becomes 4.
  for (const Case c : {Case{0.9f, 100, 95}, Case{0.8f, 100, 95},  // at the limit counts as slipping
                       Case{0.5f, 100, 105}, Case{0.5f, 198, 200}, Case{0.9f, -1, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.slip << " at " << c.current);
    NewCarController car;
    car.m_SlipLimit = 0.8f;
    car.m_TractionControl = 0.5f;
    car.m_FullTorqueOverAllWheels = 200;
    car.m_CurrentTorque = c.current;
    car.AdjustTorque(c.slip);
    EXPECT_FLOAT_EQ(car.m_CurrentTorque, c.after);
  }
}

TEST_F(VehicleControlsTest, DriveAndSteerTypesChooseTheirWheels) {
  Ground();
  struct Case {
    CarDriveType drive;
    CarSteerType steer;
    std::vector<float> motor;  // per wheel, full throttle, 2000 N m over all wheels
    std::vector<float> steerAngle;
  };
  // The full torque is shared among the driven wheels only: 2000 / 4 = 500 each with four, 2000 /
  // 2 = 1000 each with two. Steered wheels take the whole 25 degrees and the others stay at 0.
  const std::vector<Case> cases = {
      {CarDriveType::FourWheelDrive, CarSteerType::FrontSteerWheels, {500, 500, 500, 500}, {25, 25, 0, 0}},
      {CarDriveType::FrontWheelDrive, CarSteerType::RearSteerWheels, {1000, 1000, 0, 0}, {0, 0, 25, 25}},
      {CarDriveType::RearWheelDrive, CarSteerType::FourSteerWheels, {0, 0, 1000, 1000}, {25, 25, 25, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.drive));
    NewCarController* car = MakeCar([&](NewCarController& x) {
      x.m_CarDriveType = c.drive;
      x.m_CarSteerType = c.steer;
    });
    Steps(2);
    // The footbrake argument of +1 is on the side that counts as no braking, so this is full
    // throttle and full lock.
    car->Move(1, 1, 1, 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(car->m_WheelColliders[i]->motorTorque(), c.motor[i]) << "wheel " << i;
      EXPECT_FLOAT_EQ(car->m_WheelColliders[i]->steerAngle(), c.steerAngle[i]) << "wheel " << i;
    }
    car->gameObject()->SetActive(false);
  }
}

// Traction control starts the torque at (1 - TC) of full; the handbrake
// holds the rear wheels with the largest torque there is.
TEST_F(VehicleControlsTest, FirstFrameSetsStartTorqueCentreOfMassAndHandbrake) {
  Ground();
  NewCarController* car = MakeCar([](NewCarController& x) {
    x.m_TractionControl = 0.25f;
    x.m_CentreOfMassOffset = {0, -0.3f, 0.2f};
  });
  Steps(1);
  // (1 - 0.25) * 2000 = 1500.
  EXPECT_FLOAT_EQ(car->m_CurrentTorque, 1500.0f);
  EXPECT_EQ(car->m_Rigidbody->centerOfMass(), (Vector3{0, -0.3f, 0.2f}));
  EXPECT_EQ(car->m_WheelMeshLocalRotations.size(), 4u);
  car->Move(0, 0, 0, 0.5f);
  EXPECT_FLOAT_EQ(car->m_WheelColliders[2]->brakeTorque(), 0.5f * std::numeric_limits<float>::max());
  EXPECT_FLOAT_EQ(car->m_WheelColliders[0]->brakeTorque(), 0.0f);
  // Releasing the handbrake has to write zero back, or the huge torque would stay on the wheels.
  // The other rear wheel is checked this time.
  car->Move(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(car->m_WheelColliders[3]->brakeTorque(), 0.0f);
}

// ---- driving the shipped demo with the keys' axes ---------------------------------

TEST_F(VehicleControlsTest, TheDemoCarDrivesForwardBrakesToAStopAndThenReverses) {
  NewCarController* car = LoadDemo();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
  const Vector3 start = car->transform()->position();
  auto input = engine::SimulatedInput::Install();
  input->SetAxis("Vertical", 1);
  Steps(150);
  const float speed = car->CurrentSpeed();
  EXPECT_GT(speed, 25.0f);
  EXPECT_GT(car->transform()->position().z - start.z, 20.0f);
  EXPECT_NEAR(car->transform()->position().x, start.x, 0.5f);
  EXPECT_GT(car->m_GearNum, 0);
  EXPECT_GT(car->Revs(), 0.0f);
  // The wheel visuals ride on their wheels.
  Vector3 position;
  engine::Quaternion rotation;
  car->m_WheelColliders[0]->GetWorldPose(position, rotation);
  EXPECT_LT(glm::distance(car->m_WheelMeshes[0]->transform()->position(), position), 0.6f);

  input->SetAxis("Vertical", -1);
  int steps = 0;
  // The limit of 500 steps ends the loop if the car never slows, and the check after it then fails
  // instead of the test hanging.
  while (car->CurrentSpeed() > 5.0f && steps < 500) {
    Steps(1);
    ++steps;
  }
  EXPECT_LT(steps, 200) << "braking from " << speed << " mph";
  EXPECT_GT(car->m_WheelColliders[0]->brakeTorque(), 0.0f);
  const float stoppedAt = car->transform()->position().z;
  Steps(150);  // below 5 mph a held brake reverses
  EXPECT_LT(car->transform()->position().z, stoppedAt - 1.0f);
  // The sign along the car's own forward axis shows that it is moving tail first, not merely that
  // it ended further back.
  EXPECT_LT(glm::dot(car->m_Rigidbody->velocity(), car->transform()->forward()), 0.0f);
}

TEST_F(VehicleControlsTest, TheDemoCarTurnsTheWayItIsSteered) {
  struct Case {
    float horizontal;
    float side;  // +1: to the right (clockwise from above)
  };
  // Multiplying by the side lets one set of comparisons serve both turns: a heading of -30 in the
  // left turn becomes +30. The position check relies on the car starting near x = 0, which
  // reloading the scene restores for each case.
  for (const Case c : {Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}}) {
    SCOPED_TRACE(c.horizontal);
    NewCarController* car = LoadDemo();
    ASSERT_NE(car, nullptr);
    auto input = engine::SimulatedInput::Install();
    input->SetAxis("Vertical", 0.6f).SetAxis("Horizontal", c.horizontal);
    Steps(100);
    EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), c.side * 25.0f);
    EXPECT_GT(c.side * Heading(car), 20.0f);
    EXPECT_GT(c.side * car->transform()->position().x, 1.0f);
  }
}

TEST_F(VehicleControlsTest, TheDemoCarKeepsToItsTopSpeed) {
  NewCarController* car = LoadDemo();
  ASSERT_NE(car, nullptr);
  auto input = engine::SimulatedInput::Install();
  input->SetAxis("Vertical", 1);
  float fastest = 0;
  for (int i = 0; i < 600; ++i) {
    Steps(1);
    fastest = std::max(fastest, car->CurrentSpeed());
  }
  EXPECT_GT(fastest, 55.0f);
  // Capped in the step; the next step's push may add a little before the cap.
  EXPECT_LT(fastest, 60.0f * 1.02f);
  // The last shift up needs more than four fifths of the top speed, which is 48 mph out of 60.
  EXPECT_EQ(car->m_GearNum, NewCarController::NoOfGears - 1);
}

TEST_F(VehicleControlsTest, RPutsTheDemoBackAsItWasLoaded) {
  NewCarController* car = LoadDemo();
  ASSERT_NE(car, nullptr);
  const Vector3 start = car->transform()->position();
  auto input = engine::SimulatedInput::Install();
  input->SetAxis("Vertical", 1);
  Steps(100);
  // The raw pointer cannot be used once the reload destroys the car. This reference turns false
  // when its object is gone, which proves that the scene was rebuilt and the old car not just
  // moved back.
  engine::Ref<NewCarController> old(car);
  ASSERT_GT(glm::distance(car->transform()->position(), start), 5.0f);
  // The throttle is released before the key press so that the fresh car does not drive off before
  // it is measured.
  input->SetAxis("Vertical", 0).KeyPress(EKeyCode::R);
  Steps(3);
  EXPECT_FALSE(old);
  NewCarController* fresh = engine::FindObjectOfType<NewCarController>();
  ASSERT_NE(fresh, nullptr);
  // The start was measured after a second of settling and the new car has had only a few frames,
  // so the tolerance leaves room for its springs.
  EXPECT_LT(glm::distance(fresh->transform()->position(), start), 0.3f);
  EXPECT_LT(fresh->CurrentSpeed(), 2.0f);
}

// ---- broken set-ups ----------------------------------------------------------------

TEST_F(VehicleControlsTest, BrokenCarsSayWhatIsMissingAndDoNotCrash) {
  Ground();
  struct Case {
    const char* what;
    int wheels;
    int colWheels;
    const char* error;
  };
  for (const Case c : {Case{"no wheels", 0, 0, "Car has 0 of 4 wheel colliders"},
                       Case{"two wheels", 2, 2, "Car has 2 of 4 wheel colliders"},
                       Case{"more visuals counted than there are", 4, 6, "colWheels 6 on Car is more than its 4"}}) {
    SCOPED_TRACE(c.what);
    // Without this, an error logged by an earlier case could satisfy the check for the current
    // one.
    log().Clear();
    NewCarController* car = MakeCar([&](NewCarController& x) { x.colWheels = c.colWheels; }, c.wheels);
    auto input = engine::SimulatedInput::Install();
    input->SetAxis("Vertical", 1).SetAxis("Horizontal", 0.2f);
    Steps(50);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, std::string("[NewCarController] Start: ") + c.error));
    // A bad division or a missing wheel in the force arithmetic would show up as a NaN or infinite
    // position.
    EXPECT_TRUE(std::isfinite(car->transform()->position().x));
    if (c.wheels == 0) {
      EXPECT_LT(std::abs(car->transform()->position().z), 0.1f);
    } else {
      EXPECT_GT(car->transform()->position().z, 0.5f);  // drives on the wheels it has
    }
    car->gameObject()->SetActive(false);
  }
}

TEST_F(VehicleControlsTest, ACarWithoutABodyOrAControlWithoutACarLogsAndStaysStill) {
  Ground();
  GameObject* go = GameObject::Create("BodilessCar");
  go->SetActive(false);
  auto* car = go->AddComponent<NewCarController>();
  GameObject* w = GameObject::Create("LooseWheel");
  w->transform()->SetParent(go->transform(), false);
  // Only the first of the entries the controller comes with is filled, and the wheel's parent has
  // no body for it to attach to.
  car->m_WheelColliders[0] = w->AddComponent<WheelCollider>();
  car->colWheels = 4;
  go->AddComponent<NewCarUserControl>();
  go->SetActive(true);
  // This object is active already, so the control wakes as it is added and reports the missing car
  // by itself.
  GameObject::Create("NoCar")->AddComponent<NewCarUserControl>();
  auto input = engine::SimulatedInput::Install();
  input->SetAxis("Vertical", 1);
  Steps(10);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[NewCarController] Start: no Rigidbody on BodilessCar"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[WheelCollider] LooseWheel has no Rigidbody"));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[NewCarUserControl] Awake: no NewCarController on NoCar"));
  EXPECT_FLOAT_EQ(car->CurrentSpeed(), 0.0f);
}

TEST_F(VehicleControlsTest, AZeroMassInTheSceneIsRefusedAndTheCarKeepsAWorkingMass) {
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  engine::SceneManager::SetBuildScenes({"Yard"});
  // The builder runs inside LoadScene, so the zero mass is set while the scene is still being put
  // together.
  engine::SceneManager::SetSceneBuilder([this](engine::Scene&, const std::string&) {
    Ground();
    NewCarController* car = MakeCar();
    // The field is filled by hand because no frame has run since the car was made, and the
    // controller's Start has not yet had its turn.
    car->m_Rigidbody = car->GetComponent<engine::Rigidbody>();
    car->m_Rigidbody->SetMass(0);
    return true;
  });
  ASSERT_NE(engine::SceneManager::LoadScene("Yard"), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[Rigidbody] SetMass: mass must be positive"));
  auto input = engine::SimulatedInput::Install();
  input->SetAxis("Vertical", 1);
  Steps(50);
  NewCarController* car = engine::FindObjectOfType<NewCarController>();
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(std::isfinite(car->transform()->position().z));
  // A refused mass has to leave the 1000 kg set in MakeCar in force. A body with no usable mass
  // would not reach this distance in one second with a finite position.
  EXPECT_GT(car->transform()->position().z, 1.0f);
}

}  // namespace
