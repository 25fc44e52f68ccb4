/*
 * Turns four driver inputs into wheel steering, motor and brake torques and direct corrections to
 * the body's velocity. Start prepares the body and the torque budget, and Move does nothing until
 * that has happened. Move then runs its steps in a fixed order: wheel visuals, steering and its
 * assist, drive and brakes, speed cap, handbrake, revs, gears, downforce and traction control. Two
 * values carry over from one step to the next: the gear, which shapes the next step's revs, and
 * the current torque, which traction control adjusts for the next step's drive.
 */
#include "gameplay/prototype/NewCarController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_ENUM(CarDriveType, {{"FrontWheelDrive", 0}, {"RearWheelDrive", 1}, {"FourWheelDrive", 2}});
ENGINE_REGISTER_ENUM(CarSteerType, {{"FrontSteerWheels", 0}, {"RearSteerWheels", 1}, {"FourSteerWheels", 2}});
ENGINE_REGISTER_ENUM(SpeedType, {{"MPH", 0}, {"KPH", 1}});

ENGINE_REGISTER_TYPE(NewCarController) {
  t.Field("colWheels", &NewCarController::colWheels);
  t.Field("m_CarSteerType", &NewCarController::m_CarSteerType);
  t.Field("m_CarDriveType", &NewCarController::m_CarDriveType);
  t.Field("m_WheelColliders", &NewCarController::m_WheelColliders);
  t.Field("m_WheelMeshes", &NewCarController::m_WheelMeshes);
  t.Field("m_CentreOfMassOffset", &NewCarController::m_CentreOfMassOffset);
  t.Field("m_MaximumSteerAngle", &NewCarController::m_MaximumSteerAngle);
  t.Field("m_SteerHelper", &NewCarController::m_SteerHelper);
  t.Field("m_TractionControl", &NewCarController::m_TractionControl);
  t.Field("m_FullTorqueOverAllWheels", &NewCarController::m_FullTorqueOverAllWheels);
  t.Field("m_ReverseTorque", &NewCarController::m_ReverseTorque);
  t.Field("m_MaxHandbrakeTorque", &NewCarController::m_MaxHandbrakeTorque);
  t.Field("m_Downforce", &NewCarController::m_Downforce);
  t.Field("m_SpeedType", &NewCarController::m_SpeedType);
  t.Field("m_Topspeed", &NewCarController::m_Topspeed);
  t.Field("m_RevRangeBoundary", &NewCarController::m_RevRangeBoundary);
  t.Field("m_SlipLimit", &NewCarController::m_SlipLimit);
  t.Field("m_BrakeTorque", &NewCarController::m_BrakeTorque);
}

namespace {

// The slot tables below index the wheel collider list, so the order of that list in the scene
// decides which wheels steer, drive and take the handbrake.
constexpr int kWheelSlots = 4;
constexpr int kFront[] = {0, 1};
constexpr int kRear[] = {2, 3};
constexpr int kAll[] = {0, 1, 2, 3};

// The steer assist leaves turns this sharp (degrees per step) alone.
constexpr float kSteerHelperLimit = 10.0f;
// Above this speed (mph) and heading within this angle of the velocity, a
// negative input brakes; otherwise it reverses.
constexpr float kBrakingSpeed = 5.0f;
constexpr float kBrakingAngle = 50.0f;
constexpr float kGearFactorRate = 5.0f;
constexpr float kTractionStep = 10.0f;

// Where value lies between from and to, held to 0..1: 0.3 between 0.2 and 0.4 gives 0.5. An empty
// range gives 0 instead of dividing by zero.
float InverseLerp(float from, float to, float value) {
  if (from == to) return 0;
  return std::clamp((value - from) / (to - from), 0.0f, 1.0f);
}

float Lerp(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }

float AngleDegrees(const engine::Vector3& a, const engine::Vector3& b) {
  // The negated test also catches a NaN length. A standing car has no direction of travel, so its
  // angle counts as 0.
  const float lengths = glm::length(a) * glm::length(b);
  if (!(lengths > 1e-12f)) return 0;
  // Rounding can push the cosine just past 1 or -1, where acos would return NaN, hence the clamp.
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

template <size_t N>
std::vector<int> Slots(const int (&slots)[N]) {
  return std::vector<int>(slots, slots + N);
}

std::vector<int> SteeredSlots(CarSteerType type) {
  switch (type) {
    case CarSteerType::FrontSteerWheels: return Slots(kFront);
    case CarSteerType::RearSteerWheels: return Slots(kRear);
    case CarSteerType::FourSteerWheels: return Slots(kAll);
  }
  // A value outside the enum steers no wheel.
  return {};
}

std::vector<int> DrivenSlots(CarDriveType type) {
  switch (type) {
    case CarDriveType::FrontWheelDrive: return Slots(kFront);
    case CarDriveType::RearWheelDrive: return Slots(kRear);
    case CarDriveType::FourWheelDrive: return Slots(kAll);
  }
  return {};
}

}  // namespace

// Callers must test the result for null, because a slot may lie past the end of the list or hold
// no collider.
engine::WheelCollider* NewCarController::Wheel(int i) const {
  if (i < 0 || i >= static_cast<int>(m_WheelColliders.size())) return nullptr;
  return m_WheelColliders[static_cast<size_t>(i)].Get();
}

// Limits colWheels to the colliders the list really has, so that loops over the count stay in
// range; a negative setting gives 0.
int NewCarController::CountedWheels() const {
  return std::clamp(colWheels, 0, static_cast<int>(m_WheelColliders.size()));
}

void NewCarController::Start() {
  const std::string name = gameObject()->GetName();
  int present = 0;
  for (int i = 0; i < kWheelSlots; ++i) present += Wheel(i) ? 1 : 0;
  if (present < kWheelSlots)
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Start: " + name + " has " + std::to_string(present) +
                       " of 4 wheel colliders; it drives on those it has");
  // A visual can only follow a wheel when both lists have its slot, so the shorter list sets the
  // limit.
  const int visuals = std::min(static_cast<int>(m_WheelColliders.size()), static_cast<int>(m_WheelMeshes.size()));
  if (colWheels > visuals)
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Start: colWheels " + std::to_string(colWheels) + " on " +
                       name + " is more than its " + std::to_string(visuals) +
                       " wheel slots with visuals; only those follow their wheels");

  m_WheelMeshLocalRotations.clear();
  for (int i = 0; i < std::clamp(colWheels, 0, visuals); ++i) {
    engine::GameObject* mesh = m_WheelMeshes[static_cast<size_t>(i)].Get();
    // An empty mesh slot still adds an entry, which keeps this list's indices in line with the
    // wheel slots.
    m_WheelMeshLocalRotations.push_back(mesh ? mesh->transform()->localRotation() : engine::IdentityRotation());
  }
  if (engine::WheelCollider* first = Wheel(0))
    if (engine::Rigidbody* body = first->attachedRigidbody()) body->SetCenterOfMass(m_CentreOfMassOffset);
  // Replaces whatever the scene set. Move clamps the handbrake input to 0..1 before multiplying,
  // so the product stays finite.
  m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
  m_Rigidbody = GetComponent<engine::Rigidbody>();
  if (!m_Rigidbody) engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Start: no Rigidbody on " + name + "; it does not move");
  // The stronger the traction control, the less torque the car starts with: 2000 at a setting of
  // 0.75 leaves 500, and a setting of 1 leaves 0. AdjustTorque raises it again while the wheels
  // grip.
  m_CurrentTorque = m_FullTorqueOverAllWheels - (m_TractionControl * m_FullTorqueOverAllWheels);
  _started = true;
}

// Stays in miles per hour whatever m_SpeedType says, because ApplyDrive compares it with a limit
// in that unit. Without a body the speed is 0.
float NewCarController::CurrentSpeed() const {
  const engine::Rigidbody* body = m_Rigidbody.Get();
  return body ? glm::length(body->velocity()) * MPH_PER_METRE_PER_SECOND : 0.0f;
}

float NewCarController::SpeedIn(SpeedType unit, float metresPerSecond) {
  return metresPerSecond * (unit == SpeedType::KPH ? KPH_PER_METRE_PER_SECOND : MPH_PER_METRE_PER_SECOND);
}

// Compares in the given unit but scales in metres per second. With a top speed of 180 KPH, a
// velocity of 60 m/s reads as 216 and is cut to 180 / 3.6 = 50 m/s in the same direction. A
// velocity at or below the limit comes back unchanged, which lets CapSpeed skip the write.
engine::Vector3 NewCarController::CappedVelocity(const engine::Vector3& velocity, float topSpeed, SpeedType unit) {
  const float speed = SpeedIn(unit, glm::length(velocity));
  if (!(speed > topSpeed)) return velocity;
  const float top = std::max(topSpeed, 0.0f) / SpeedIn(unit, 1.0f);
  return glm::normalize(velocity) * top;
}

// The gears and revs work on this ratio. At 100 with a top speed of 200 it is 0.5, in either unit.
float NewCarController::SpeedRatio() const {
  if (!(m_Topspeed > 0)) return 0;
  const engine::Rigidbody* body = m_Rigidbody.Get();
  const float speed = body ? SpeedIn(m_SpeedType, glm::length(body->velocity())) : 0.0f;
  return std::abs(speed / m_Topspeed);
}

void NewCarController::Move(float steering, float accel, float footbrake, float handbrake) {
  // The private steps called below use m_Rigidbody without testing it, so this check has to stay
  // ahead of them.
  if (!_started || !m_Rigidbody) return;
  const int visuals = std::min({CountedWheels(), static_cast<int>(m_WheelMeshes.size())});
  for (int i = 0; i < visuals; ++i) {
    engine::WheelCollider* wheel = Wheel(i);
    engine::GameObject* mesh = m_WheelMeshes[static_cast<size_t>(i)].Get();
    if (!wheel || !mesh) continue;
    engine::Vector3 position;
    engine::Quaternion rotation;
    // The visuals take the pose the wheels have on entry, before this step's steering and torques
    // are set.
    wheel->GetWorldPose(position, rotation);
    mesh->transform()->SetPositionAndRotation(position, rotation);
  }

  steering = std::clamp(steering, -1.0f, 1.0f);
  _accelInput = accel = std::clamp(accel, 0.0f, 1.0f);
  // Turns the input's sign round: -0.6 becomes a brake strength of 0.6, and a positive input
  // becomes 0. The caller can therefore pass one axis as both accel and footbrake, and only one of
  // them takes effect.
  _brakeInput = footbrake = -1.0f * std::clamp(footbrake, -1.0f, 0.0f);
  handbrake = std::clamp(handbrake, 0.0f, 1.0f);

  m_SteerAngle = steering * m_MaximumSteerAngle;
  for (int i : SteeredSlots(m_CarSteerType))
    if (engine::WheelCollider* wheel = Wheel(i)) wheel->SetSteerAngle(m_SteerAngle);

  SteerHelper();
  ApplyDrive(accel, footbrake);
  CapSpeed();

  for (int i : kRear)
    if (engine::WheelCollider* wheel = Wheel(i)) wheel->SetBrakeTorque(handbrake > 0 ? handbrake * m_MaxHandbrakeTorque : 0.0f);

  // Read after CapSpeed, so the revs and gears see the capped velocity.
  const float ratio = SpeedRatio();
  // Runs before GearChanging, so a gear change shows in the revs from the next step on.
  CalculateRevs(ratio, engine::Time::deltaTime());
  GearChanging(ratio);
  AddDownForce();
  TractionControl();
}

// Turns the velocity by a share of the car's change in heading since the last stored one. From 30
// to 34 degrees with m_SteerHelper at 0.5, the velocity turns by 2 degrees; at 0 it is left as it
// was. Empty wheel slots don't stop the assist.
void NewCarController::SteerHelper() {
  for (int i : kAll) {
    engine::WheelCollider* wheel = Wheel(i);
    if (wheel && !wheel->isGrounded()) return;  // off the ground: no assist, heading not stored
  }
  const float heading = transform()->eulerAngles().y;
  // Crossing from 359 to 1 degree reads as a change of 358, so the assist skips that step; the new
  // heading is stored all the same.
  if (std::abs(m_OldRotation - heading) < kSteerHelperLimit) {
    const float turn = (heading - m_OldRotation) * m_SteerHelper;
    m_Rigidbody->SetVelocity(engine::AngleAxisDegrees(turn, engine::Vec3::Up) * m_Rigidbody->velocity());
  }
  m_OldRotation = heading;
}

// Shares the current torque among the driven wheels, then lets a negative driver input brake or
// reverse. Four-wheel drive gives a quarter to each counted wheel, while the two-wheel modes give
// half to each of their fixed slots, whatever colWheels is.
void NewCarController::ApplyDrive(float accel, float footbrake) {
  const int counted = CountedWheels();
  switch (m_CarDriveType) {
    case CarDriveType::FourWheelDrive: {
      const float thrust = accel * (m_CurrentTorque / 4.0f);
      for (int i = 0; i < counted; ++i)
        if (engine::WheelCollider* wheel = Wheel(i)) wheel->SetMotorTorque(thrust);
      break;
    }
    case CarDriveType::FrontWheelDrive:
    case CarDriveType::RearWheelDrive: {
      const float thrust = accel * (m_CurrentTorque / 2.0f);
      for (int i : DrivenSlots(m_CarDriveType))
        if (engine::WheelCollider* wheel = Wheel(i)) wheel->SetMotorTorque(thrust);
      break;
    }
  }
  // Speed alone can't tell forward from backward travel, so the angle between the car's nose and
  // its velocity is tested too.
  const bool goingForward = CurrentSpeed() > kBrakingSpeed &&
                            AngleDegrees(transform()->forward(), m_Rigidbody->velocity()) < kBrakingAngle;
  for (int i = 0; i < counted; ++i) {
    engine::WheelCollider* wheel = Wheel(i);
    if (!wheel) continue;
    if (goingForward) {
      wheel->SetBrakeTorque(m_BrakeTorque * footbrake);
    } else if (footbrake > 0) {
      wheel->SetBrakeTorque(0);
      // Has to come after the drive torque above, which it overwrites. Reverse acts on every
      // counted wheel, not just the driven ones.
      wheel->SetMotorTorque(-m_ReverseTorque * footbrake);
    }
  }
}

void NewCarController::CapSpeed() {
  const engine::Vector3 velocity = m_Rigidbody->velocity();
  const engine::Vector3 capped = CappedVelocity(velocity, m_Topspeed, m_SpeedType);
  if (capped != velocity) m_Rigidbody->SetVelocity(capped);
}

void NewCarController::CalculateGearFactor(float speedRatio, float deltaTime) {
  const float f = 1.0f / NoOfGears;
  // How far the speed is between this gear's lower and upper limit.
  const float target = InverseLerp(f * m_GearNum, f * (m_GearNum + 1), speedRatio);
  m_GearFactor = Lerp(m_GearFactor, target, deltaTime * kGearFactorRate);
}

void NewCarController::CalculateRevs(float speedRatio, float deltaTime) {
  CalculateGearFactor(speedRatio, deltaTime);
  const float gearNumFactor = m_GearNum / static_cast<float>(NoOfGears);
  const float revsRangeMin = ULerp(0.0f, m_RevRangeBoundary, CurveFactor(gearNumFactor));
  const float revsRangeMax = ULerp(m_RevRangeBoundary, 1.0f, gearNumFactor);
  _revs = ULerp(revsRangeMin, revsRangeMax, m_GearFactor);
}

// Shifts by at most one gear per call and stays within 0 to NoOfGears - 1. At a ratio of 0.5 a car
// in gear 0 reaches gear 2 after two calls and stays there, since the limit for going up is then
// 0.6.
void NewCarController::GearChanging(float speedRatio) {
  const float f = 1.0f / NoOfGears;
  const float upGearLimit = f * (m_GearNum + 1);
  const float downGearLimit = f * m_GearNum;
  if (m_GearNum > 0 && speedRatio < downGearLimit) m_GearNum--;
  if (speedRatio > upGearLimit && m_GearNum < NoOfGears - 1) m_GearNum++;
}

void NewCarController::AddDownForce() {
  engine::WheelCollider* first = Wheel(0);
  engine::Rigidbody* body = first ? first->attachedRigidbody() : nullptr;
  if (!body) return;
  // The force grows in proportion to speed and points down along the car's own axis, not the
  // world's.
  body->AddForce(-transform()->up() * m_Downforce * glm::length(body->velocity()));
}

// Adjusts the one shared torque once for each driven wheel, so in four-wheel drive it can change
// up to four times in a step.
void NewCarController::TractionControl() {
  for (int i : DrivenSlots(m_CarDriveType)) {
    engine::WheelCollider* wheel = Wheel(i);
    if (!wheel) continue;
    engine::WheelHit hit;  // off the ground: no slip
    wheel->GetGroundHit(hit);
    AdjustTorque(hit.forwardSlip);
  }
}

void NewCarController::AdjustTorque(float forwardSlip) {
  // The test against zero stops further cuts once the torque is negative; the next call then
  // raises it whatever the slip. The upper limit is the full torque.
  if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0) {
    m_CurrentTorque -= kTractionStep * m_TractionControl;
  } else {
    m_CurrentTorque += kTractionStep * m_TractionControl;
    if (m_CurrentTorque > m_FullTorqueOverAllWheels) m_CurrentTorque = m_FullTorqueOverAllWheels;
  }
}
