/*
 * Collects float maths for rounding, wrapping, damping over time, a spring step, vectors,
 * rotations and box bounds. The damping overloads without a time step fetch
 * engine::Time::deltaTime() and hand it to the ones that take dt. The bounds functions move the
 * centre as a point and send the half sizes through ExtentsThrough, which ignores translation.
 * Their inverse forms rely on InverseLinear to stay finite when a transform is scaled to zero.
 */
#include "foundation/math/MathHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

using engine::Bounds;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// The platform's normalisation: the zero vector when too short to normalise.
Vector3 Normalized(const Vector3& v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : Vector3(0.0f);
}

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// The 3 x 3 rotation-and-scale part of a matrix.
glm::mat3 Linear3(const Matrix4x4& m) { return glm::mat3(m); }

bool IsFinite(const glm::mat3& m) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

// The inverse of a transform's rotation and scale. A transform scaled to
// zero on an axis (a pop-in animation's first frame) has none: it gets the
// inverse rotation followed by the reciprocal scale with 0 for a zero
// axis, which is the true inverse on the axes that still have a size.
glm::mat3 InverseLinear(const engine::Transform& transform) {
  const glm::mat3 m = Linear3(transform.localToWorldMatrix());
  const float det = glm::determinant(m);
  // A determinant can be non-zero and still so small that dividing by it overflows, hence the
  // second test on the inverse itself.
  if (std::isfinite(det) && det != 0.0f) {
    const glm::mat3 inverse = glm::inverse(m);
    if (IsFinite(inverse)) return inverse;
  }
  const Vector3 s = transform.lossyScale();
  // The reciprocal of an extremely small scale can overflow to infinity, and such an axis is
  // treated like a zero one.
  auto reciprocal = [](float v) { return v != 0.0f && std::isfinite(1.0f / v) ? 1.0f / v : 0.0f; };
  glm::mat3 unscale(1.0f);
  for (int i = 0; i < 3; ++i) unscale[i][i] = reciprocal(s[i]);
  // The matrix applies scale and then rotation, so the inverse undoes the rotation first, and for
  // a rotation the transpose is the inverse. A scale of (2, 0, 1) gives the diagonal (0.5, 0, 1).
  return unscale * glm::transpose(glm::mat3_cast(transform.rotation()));
}

Vector3 ExtentsThrough(const glm::mat3& m, const Vector3& e) {
  // glm's m[column][row]: row i of the result sums over the columns j.
  Vector3 out;
  // The absolute values pick, for each result axis, the corner that reaches farthest along it,
  // which gives the axis-aligned box around the transformed one. A quarter turn about z makes (1,
  // 2, 3) out of (2, 1, 3).
  for (int i = 0; i < 3; ++i)
    out[i] = std::fabs(m[0][i] * e.x) + std::fabs(m[1][i] * e.y) + std::fabs(m[2][i] * e.z);
  return out;
}

}  // namespace

namespace MathHelper {

// --- Rounding and comparison ------------------------------------------------------------

float RoundToPrecision(float n, int decimalPlaces) {
  if (!std::isfinite(n)) return n;
  const ExponentInfo& e = _exponents[static_cast<size_t>(std::clamp(decimalPlaces, 0, 9))];
  // The cast below cuts toward zero, so a half with the sign of n is added first to round to
  // nearest, halves away from zero: a scaled -123.7 becomes -124.2 and then -124.
  const float scaled = e._exp * n + 0.5f * Sign(n);
  // Beyond 2^31 the float is whole at this scale already, and the integer
  // step would overflow.
  if (!(std::fabs(scaled) < 2147483648.0f)) return n;
  return e._rec * static_cast<float>(static_cast<int32_t>(scaled));
}

double RoundToPrecision(double n, int decimalPlaces) {
  // Doubles from 2^53 (about 9e15) up have no fraction left to round, so values of 1e16 and more
  // come back as they are. Below that the product with at most 1e15 stays finite.
  if (!std::isfinite(n) || !(std::fabs(n) < 1e16)) return n;
  static constexpr double POWERS[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double power = POWERS[std::clamp(decimalPlaces, 0, 15)];
  // 2.5 at 0 places gives 2 and 3.5 gives 4, unlike the float overload, which rounds halves away
  // from zero.
  return std::nearbyint(n * power) / power;  // the default rounding mode: halves to even
}

Vector3 RoundVector3ToPrecision(const Vector3& v, int decimalPlaces) {
  return {RoundToPrecision(v.x, decimalPlaces), RoundToPrecision(v.y, decimalPlaces),
          RoundToPrecision(v.z, decimalPlaces)};
}

bool ApproxEquals(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }
bool ApproxEquals(const Vector2& a, const Vector2& b, float tolerance) { return glm::length(a - b) <= tolerance; }
bool ApproxEquals(const Vector3& a, const Vector3& b, float tolerance) { return glm::length(a - b) <= tolerance; }

// Zero lies on neither side, so this and OppositeSidesOfZero both give false when either number is
// 0 or NaN; one is not the negation of the other.
bool SameSideOfZero(float a, float b) { return (a < 0.0f && b < 0.0f) || (a > 0.0f && b > 0.0f); }
bool OppositeSidesOfZero(float a, float b) { return (a < 0.0f && b > 0.0f) || (a > 0.0f && b < 0.0f); }

void CheckNan(float num, std::string_view message) {
  // Infinity is reported under the same label. The check only logs, and the caller carries on with
  // the value.
  if (std::isnan(num) || std::isinf(num)) engine::Log::Error("NaN: " + std::string(message));
}

void CheckNan(const Vector2& vec, std::string_view message) {
  CheckNan(vec.x, "vec.x: " + std::string(message));
  CheckNan(vec.y, "vec.y: " + std::string(message));
}

void CheckNan(const Vector3& vec, std::string_view message) {
  CheckNan(vec.x, "vec.x: " + std::string(message));
  CheckNan(vec.y, "vec.y: " + std::string(message));
  CheckNan(vec.z, "vec.z: " + std::string(message));
}

// --- Wrapping ---------------------------------------------------------------------------------

float Wrap(float val, float closedMin, float openMax) {
  const float range = openMax - closedMin;
  // fmod keeps the sign of its first argument, so a value below closedMin leaves a negative
  // remainder and needs one range added: -30 in 0 to 360 stays -30 here and becomes 330 in the
  // next step.
  float r = std::fmod(val - closedMin, range) + closedMin;
  if (r < closedMin) r += range;
  // A tiny negative remainder plus the range can round up to openMax itself.
  if (r >= openMax) r = closedMin;
  return r;
}

int Wrap(int val, int closedMin, int openMax) {
  // In 64 bits: the differences of two ints do not fit in an int.
  const int64_t range = static_cast<int64_t>(openMax) - closedMin;
  // An integer remainder by zero is undefined, so an empty range is answered before the division.
  if (range == 0) return closedMin;
  int64_t r = (static_cast<int64_t>(val) - closedMin) % range + closedMin;
  if (r < closedMin) r += range;
  // With closedMin below openMax the result lies between them and fits an int. Reversed limits
  // make the range negative and can carry r outside, and then closedMin is returned.
  if (r < INT32_MIN || r > INT32_MAX) return closedMin;
  return static_cast<int>(r);
}

float Wrap01(float val) {
  float r = std::fmod(val, 1.0f);
  if (r < 0.0f) r += 1.0f;
  // A tiny negative remainder such as -1e-9 plus 1 rounds to exactly 1, which is outside the
  // half-open range.
  if (r >= 1.0f) r = 0.0f;
  return r;
}

Vector3 WrapAngles(const Vector3& v) {
  Vector3 out;
  for (int i = 0; i < 3; ++i) {
    // Shifted by half a turn so the cut falls at 180 degrees: 190 goes to 370, 10 and then -170,
    // while -190 comes out as -190 and needs the full turn added to give 170. An input of 180
    // becomes -180.
    float w = std::fmod(v[i] + 180.0f, 360.0f) - 180.0f;
    if (w < -180.0f) w += 360.0f;
    out[i] = w;
  }
  return out;
}

// --- Interpolation ---------------------------------------------------------------------------

float Lerp(float x1, float y1, float x2, float y2, float x) { return (y2 - y1) / (x2 - x1) * (x - x1) + y1; }
// Follows the line through both points without clamping, as the float version does: (0, 10) and
// (2, 20) give 25 at x = 3. x1 and x2 must differ, since the slope divides by their distance.
double Lerp(double x1, double y1, double x2, double y2, double x) { return (y2 - y1) / (x2 - x1) * (x - x1) + y1; }

Vector2 LerpVector2(float x1, const Vector2& y1, float x2, const Vector2& y2, float x) {
  return y1 + (x - x1) * ((y2 - y1) / (x2 - x1));
}

Vector3 LerpVector3(float x1, const Vector3& y1, float x2, const Vector3& y2, float x) {
  return y1 + (x - x1) * ((y2 - y1) / (x2 - x1));
}

// --- Damping -----------------------------------------------------------------------------------

float LambdaDecay(float lambda, float dt) {
  if (lambda <= 0.0f) return 1.0f;
  // The share of the distance covered in dt, with lambda as the half-life: dt equal to lambda
  // gives 0.5 and twice lambda gives 0.75. A lambda of zero or less means the whole way at once.
  return 1.0f - std::pow(2.0f, -dt / lambda);
}

float LambdaDecay(float value, float lambda, float dt) { return value * LambdaDecay(lambda, dt); }

float LambdaApproach(float value, float target, float lambda, float dt) {
  if (lambda <= 0.0f) return target;
  // The shares left over multiply, so two steps of dt / 2 end where one step of dt does, apart
  // from rounding. From 0 towards 10 with dt equal to lambda the result is 5. The clamp makes a
  // negative dt leave the value where it is.
  return value + (target - value) * Clamp01(LambdaDecay(lambda, dt));
}

Vector2 LambdaApproach(const Vector2& value, const Vector2& target, float lambda, float dt) {
  return {LambdaApproach(value.x, target.x, lambda, dt), LambdaApproach(value.y, target.y, lambda, dt)};
}

Vector3 LambdaApproach(const Vector3& value, const Vector3& target, float lambda, float dt) {
  return {LambdaApproach(value.x, target.x, lambda, dt), LambdaApproach(value.y, target.y, lambda, dt),
          LambdaApproach(value.z, target.z, lambda, dt)};
}

Quaternion LambdaApproach(const Quaternion& value, const Quaternion& target, float lambda, float dt) {
  if (lambda <= 0.0f) return target;
  const float t = Clamp01(LambdaDecay(lambda, dt));
  // The shorter arc: q and -q are the same rotation.
  const Quaternion to = glm::dot(value, target) < 0.0f ? -target : target;
  // Blends the four components and scales back to unit length, as a weighted sum of two unit
  // quaternions is shorter than 1. The flip above keeps the two from cancelling out.
  const Quaternion blend = value * (1.0f - t) + to * t;
  const float length = glm::length(blend);
  return length > 0.0f ? blend / length : engine::IdentityRotation();
}

float LambdaApproach(float value, float target, float lambda) {
  return LambdaApproach(value, target, lambda, engine::Time::deltaTime());
}
Vector2 LambdaApproach(const Vector2& value, const Vector2& target, float lambda) {
  return LambdaApproach(value, target, lambda, engine::Time::deltaTime());
}
Vector3 LambdaApproach(const Vector3& value, const Vector3& target, float lambda) {
  return LambdaApproach(value, target, lambda, engine::Time::deltaTime());
}
Quaternion LambdaApproach(const Quaternion& value, const Quaternion& target, float lambda) {
  return LambdaApproach(value, target, lambda, engine::Time::deltaTime());
}

// A straight line that equals 1 at p = 0. Unlike a real power it never levels off, so it suits
// small p only.
float HalfToPowerApprox(float p) { return 1.0f + _halfToPowerGradient * p; }

float EaseTowards(float value, float to, float lambda, float dt) {
  // Uses the linear form where LambdaApproach uses pow, and does not clamp the share. lambda must
  // not be 0, and dt has to be small against it or the step can pass the target.
  return value + (to - value) * (1.0f - HalfToPowerApprox(dt / lambda));
}
float EaseTowards(float value, float to, float lambda) {
  return EaseTowards(value, to, lambda, engine::Time::deltaTime());
}
void EaseTowards(float* value, float to, float lambda, float dt) {
  if (value) *value = EaseTowards(*value, to, lambda, dt);
}
void EaseTowards(float* value, float to, float lambda) {
  EaseTowards(value, to, lambda, engine::Time::deltaTime());
}

// --- Spring --------------------------------------------------------------------------------------

float StepSpring(float& pos, float& vel, float spring, float damping, float extForce, float mass, float dt) {
  // The rest position is 0, so pos is the offset from it. The result is the change in spring and
  // motion energy: pos 1, vel 0, spring 10, mass 1 and dt 0.1 without damping or force go from 5
  // to 5.0125.
  const float oldEnergy = 0.5f * (pos * pos * spring + vel * vel * mass);
  const float a = (extForce - pos * spring - vel * damping) / mass;
  // Needs the velocity from the start of the step, so vel is updated only after it.
  pos = pos + vel * dt + 0.5f * a * dt * dt;
  vel = vel + a * dt;
  const float newEnergy = 0.5f * (pos * pos * spring + vel * vel * mass);
  return newEnergy - oldEnergy;
}

// --- Vectors -------------------------------------------------------------------------------------

Vector3 ProjectVector3(const Vector3& v, const Vector3& axis) { return axis * glm::dot(v, axis); }
Vector2 ProjectVector2(const Vector2& v, const Vector2& axis) { return axis * glm::dot(v, axis); }
// Leaves what ProjectVector3 takes out, so the two add up to v. The axis enters twice and must
// have unit length: one of length 2 would remove four times too much.
Vector3 ClipVector3(const Vector3& v, const Vector3& axis) { return v - axis * glm::dot(v, axis); }
Vector2 ClipVector2(const Vector2& v, const Vector2& axis) { return v - axis * glm::dot(v, axis); }

Vector3 RotateVector3(const Vector3& v, const Vector3& axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Minus v x axis is the same as plus axis x v, so a quarter turn about z takes (1, 0, 0) to (0,
  // 1, 0). The angle is in radians and the axis has to be of unit length.
  return v * c + axis * (glm::dot(v, axis) * (1.0f - c)) - s * glm::cross(v, axis);
}

Vector2 RotateVector2(const Vector2& v, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {v.x * c - v.y * s, v.y * c + v.x * s};
}

// Positive when b lies counterclockwise from a, and 0 when they are parallel.
float Vector2Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
Vector2 Vector2Perp(const Vector2& a) { return {-a.y, a.x}; }

Vector3 TripleProduct(const Vector3& a, const Vector3& b, const Vector3& c) {
  // The expanded form of a x (b x c), which saves both cross products.
  return b * glm::dot(a, c) - c * glm::dot(a, b);
}

Vector3 GeneratePerpVector3(const Vector3& a) {
  const float x = std::fabs(a.x), y = std::fabs(a.y), z = std::fabs(a.z);
  // The helper axis must not be parallel to `a`, or the cross product vanishes. Up serves unless x
  // or y is strictly the largest component; on a tie `a` cannot lie along y alone, so Up still
  // works. A zero `a` gives the zero vector.
  Vector3 r = engine::Vec3::Up;
  if (x > y && x > z) r = engine::Vec3::Forward;
  else if (y > x && y > z) r = engine::Vec3::Right;
  return Normalized(glm::cross(r, a));
}

Vector3 GetUphillVector(const Vector3& groundNormal) {
  // Takes from Up its part along the normal, whose length is groundNormal.y for a unit normal. On
  // flat ground nothing is left and the result is the zero vector.
  return Normalized(engine::Vec3::Up - groundNormal * groundNormal.y);
}

Vector3 RandomOnUnitCircle() {
  const float theta = TAU * engine::Random::value();
  return {std::sin(theta), std::cos(theta), 0.0f};
}

// --- Rotations -----------------------------------------------------------------------------------

float GetAngle(const Vector3& a, const Vector3& b, const Vector3& normal) {
  // The lengths of a and b scale both arguments alike and cancel out, so they need not be unit
  // vectors. The sign follows the normal: x to y is 90 degrees about +z and -90 about -z.
  return std::atan2(glm::dot(normal, glm::cross(a, b)), glm::dot(a, b)) * 57.29578f;
}

float GetAxisAndAngle(const Vector3& fromVecA, const Vector3& toVecB, Vector3& axis) {
  // The product of the squared lengths in double: it neither overflows nor
  // vanishes for vectors a float can hold.
  const double lengths = static_cast<double>(glm::dot(fromVecA, fromVecA)) * glm::dot(toVecB, toVecB);
  // Set before the early returns, so the caller gets a usable axis along with an angle of 0.
  axis = engine::Vec3::Right;
  if (!(lengths > 0.0) || !std::isfinite(lengths)) return 0.0f;
  const float k = static_cast<float>(1.0 / std::sqrt(lengths));
  const Vector3 cross = glm::cross(fromVecA, toVecB);
  const float s = glm::length(cross) * k;
  const float c = glm::dot(fromVecA, toVecB) * k;
  if (s == 0.0f) {
    if (c >= 0.0f) return 0.0f;
    // Opposite vectors: half a turn about any axis perpendicular to A.
    axis = GeneratePerpVector3(fromVecA);
    return 3.1415927f;
  }
  // cross * k has length s, so the division makes the axis unit length. The angle returned is in
  // radians.
  axis = cross * k / s;
  return std::atan2(s, c);
}

void GetAxesFromQuaternion(const Quaternion& q, Vector3& right, Vector3& up, Vector3& forward) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  // The three results are the columns of the rotation matrix. These formulas assume a unit
  // quaternion, as nothing here divides by its length.
  right = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w};
  up = {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w};
  forward = {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y};
}

// The result r satisfies from * r = to, so it is a turn in the local axes of `from`.
Quaternion GetRelativeQuaternion(const Quaternion& from, const Quaternion& to) { return glm::inverse(from) * to; }

void QuaternionToAxisAngleRad(const Quaternion& q, Vector3& axis, float& angle) {
  Quaternion n = q;
  if (std::fabs(n.w) > 1.0f) n = glm::normalize(n);
  const float w = std::clamp(n.w, -1.0f, 1.0f);  // acos of a rounding error past 1 is NaN
  // w is the cosine of half the angle, so the result runs from 0 to 2 pi, and a negative w gives
  // more than half a turn.
  angle = 2.0f * std::acos(w);
  const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
  // s is the sine of half the angle. Close to no rotation the vector part is too short to give a
  // direction, so the x axis stands in.
  axis = s > 0.0001f ? Vector3(n.x, n.y, n.z) / s : Vector3(1.0f, 0.0f, 0.0f);
}

void CombineTransforms(const Vector3& posA, const Quaternion& rotA, const Vector3& posB, const Quaternion& rotB,
                       Vector3& posR, Quaternion& rotR) {
  // B is given in the space of A, so its position is turned by rotA before the offset is added.
  // Swapping the operands would give a different transform.
  posR = posA + rotA * posB;
  rotR = rotA * rotB;
}

void InvertTransform(const Vector3& pos, const Quaternion& rot, Vector3& invPos, Quaternion& invRot) {
  invRot = glm::inverse(rot);
  // Solving p' = rot * p + pos for p gives invRot * p' + invRot * (-pos), so invRot has to be
  // ready first.
  invPos = invRot * (-pos);
}

// --- Extents and bounds -------------------------------------------------------------------------

Vector3 TransformExtents(const engine::Transform& transform, const Vector3& extents) {
  return ExtentsThrough(Linear3(transform.localToWorldMatrix()), extents);
}

Vector3 TransformExtents(const Matrix4x4& m, const Vector3& extents) { return ExtentsThrough(Linear3(m), extents); }

Vector3 InverseTransformExtents(const engine::Transform& transform, const Vector3& extents) {
  // The true inverse: equal to the transpose for rotations, and right for
  // scaled transforms too; finite for a transform scaled to zero.
  return ExtentsThrough(InverseLinear(transform), extents);
}

Bounds TransformBounds(const engine::Transform& transform, const Bounds& bounds) {
  Bounds out;
  out.center = transform.TransformPoint(bounds.center);
  out.extents = TransformExtents(transform, bounds.extents);
  return out;
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& bounds) {
  Bounds out;
  // The 1 in w brings in the translation. The resulting w is dropped, which suits matrices without
  // perspective.
  out.center = Vector3(m * engine::Vector4(bounds.center, 1.0f));
  out.extents = TransformExtents(m, bounds.extents);
  return out;
}

Bounds InverseTransformBounds(const engine::Transform& transform, const Bounds& bounds) {
  Bounds out;
  out.center = transform.InverseTransformPoint(bounds.center);
  // Undoing a zero scale can yield infinity or NaN. The centre is then worked out with the same
  // finite inverse that the extents use.
  if (!std::isfinite(out.center.x) || !std::isfinite(out.center.y) || !std::isfinite(out.center.z))
    out.center = InverseLinear(transform) * (bounds.center - transform.position());
  out.extents = InverseTransformExtents(transform, bounds.extents);
  return out;
}

Vector2 RotateExtents2(const Vector2& e, float angle) {
  const float c = std::fabs(std::cos(angle));
  const float s = std::fabs(std::sin(angle));
  // The flat counterpart of ExtentsThrough: (2, 1) turned by a quarter becomes (1, 2).
  return {e.x * c + e.y * s, e.y * c + e.x * s};
}

float ExtentInDirection(const Vector2& extents, const Vector2& direction) {
  // Half the length the box covers along a unit direction: extents (2, 1) along (0.6, 0.8) give
  // 1.2 + 0.8 = 2.
  return std::fabs(extents.x * direction.x) + std::fabs(extents.y * direction.y);
}

float ExtentInDirection(const Vector3& extents, const Vector3& direction) {
  return std::fabs(extents.x * direction.x) + std::fabs(extents.y * direction.y) +
         std::fabs(extents.z * direction.z);
}

Vector3 GetBoxMaxCorner(const Quaternion& boxRot, const Vector3& direction) {
  Vector3 right, up, forward;
  GetAxesFromQuaternion(boxRot, right, up, forward);
  // Gives signs along the box's own axes, not a position; multiplied by the box's extents they
  // lead to the corner farthest along `direction`, in box space.
  return {Sign(glm::dot(direction, right)), Sign(glm::dot(direction, up)), Sign(glm::dot(direction, forward))};
}

}  // namespace MathHelper
