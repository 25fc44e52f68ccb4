#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

enum class CarDriveType { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };
enum class CarSteerType { FrontSteerWheels = 0, RearSteerWheels = 1, FourSteerWheels = 2 };
enum class SpeedType { MPH = 0, KPH = 1 };

// Prototype car on four wheel colliders (0 and 1 in front, 2 and 3 at the
// back): steering with an assist, drive to the front, rear or all wheels,
// brakes and reverse, a handbrake on the rear wheels, a speed cap,
// automatic gears with engine revs, downforce and traction control.
// A car with fewer than four wheel colliders, or fewer visuals than
// `colWheels`, drives on what it has and says so at its first frame.
class NewCarController : public engine::Behaviour {
  ENGINE_TYPE(NewCarController, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[NewCarController] ";
  static constexpr int NoOfGears = 5;
  static constexpr float k_ReversingThreshold = 0.01f;
  static constexpr float MPH_PER_METRE_PER_SECOND = 2.23693633f;
  static constexpr float KPH_PER_METRE_PER_SECOND = 3.6f;

  // Set in the scene.
  int colWheels = 0;
  CarSteerType m_CarSteerType = CarSteerType::FrontSteerWheels;
  CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;
  std::vector<engine::Ref<engine::WheelCollider>> m_WheelColliders = std::vector<engine::Ref<engine::WheelCollider>>(4);
  std::vector<engine::Ref<engine::GameObject>> m_WheelMeshes = std::vector<engine::Ref<engine::GameObject>>(4);
  engine::Vector3 m_CentreOfMassOffset{0, 0, 0};
  float m_MaximumSteerAngle = 0;
  float m_SteerHelper = 0;     // 0 to 1
  float m_TractionControl = 0;  // 0 to 1
  float m_FullTorqueOverAllWheels = 0;
  float m_ReverseTorque = 0;
  float m_MaxHandbrakeTorque = 0;
  float m_Downforce = 100.0f;
  SpeedType m_SpeedType = SpeedType::MPH;
  float m_Topspeed = 200.0f;
  float m_RevRangeBoundary = 1.0f;
  float m_SlipLimit = 0;
  float m_BrakeTorque = 0;

  // Run time.
  std::vector<engine::Quaternion> m_WheelMeshLocalRotations;
  engine::Vector3 m_Prevpos{0, 0, 0};
  engine::Vector3 m_Pos{0, 0, 0};
  float m_SteerAngle = 0;
  int m_GearNum = 0;
  float m_GearFactor = 0;
  float m_OldRotation = 0;
  float m_CurrentTorque = 0;
  engine::Ref<engine::Rigidbody> m_Rigidbody;

  bool Skidding() const { return _skidding; }
  float BrakeInput() const { return _brakeInput; }
  float CurrentSteerAngle() const { return m_SteerAngle; }
  // Always in miles per hour.
  float CurrentSpeed() const;
  float MaxSpeed() const { return m_Topspeed; }
  float Revs() const { return _revs; }
  float AccelInput() const { return _accelInput; }

  // One physics step of driving: steering and handbrake 0..1 in size,
  // accel 0..1, footbrake -1..0 (a negative value brakes, then reverses).
  void Move(float steering, float accel, float footbrake, float handbrake);

  // The steps of Move, open for checking one by one.
  static float CurveFactor(float factor) { return 1 - (1 - factor) * (1 - factor); }
  static float ULerp(float from, float to, float value) { return (1.0f - value) * from + value * to; }
  // Speed in the unit given, from metres per second.
  static float SpeedIn(SpeedType unit, float metresPerSecond);
  // The velocity cut down to `topSpeed` (in `unit`) when faster.
  static engine::Vector3 CappedVelocity(const engine::Vector3& velocity, float topSpeed, SpeedType unit);
  // Speed over the top speed, both in the top speed's unit (0 when no top speed).
  float SpeedRatio() const;
  void CalculateGearFactor(float speedRatio, float deltaTime);
  void CalculateRevs(float speedRatio, float deltaTime);
  void GearChanging(float speedRatio);
  void AdjustTorque(float forwardSlip);

 protected:
  void Start() override;

 private:
  // The wheel collider in slot i, null when the slot is missing or empty.
  engine::WheelCollider* Wheel(int i) const;
  int CountedWheels() const;
  void SteerHelper();
  void ApplyDrive(float accel, float footbrake);
  void CapSpeed();
  void AddDownForce();
  void TractionControl();

  bool _started = false;
  bool _skidding = false;
  float _brakeInput = 0;
  float _revs = 0;
  float _accelInput = 0;
};
