/*
 * Builds and converts rotations and transforms on top of glm, with angles in degrees at the
 * interface and radians inside. Degenerate axes and directions yield the identity rotation instead
 * of NaN.
 */
#include "engine/math/Math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360, which the half-open range
  // excludes. Ordinary cases: -90 gives 270 and 450 gives 90.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Quaternion AngleAxisDegrees(float degrees, const Vector3& axis) {
  const float len = glm::length(axis);
  if (!(len > 0.0f)) return IdentityRotation();
  return glm::angleAxis(degrees * kDegToRad, axis / len);
}

Quaternion EulerDegrees(const Vector3& degrees) {
  const Quaternion qy = AngleAxisDegrees(degrees.y, Vec3::Up);
  const Quaternion qx = AngleAxisDegrees(degrees.x, Vec3::Right);
  const Quaternion qz = AngleAxisDegrees(degrees.z, Vec3::Forward);
  return qy * qx * qz;
}

Vector3 ToEulerDegrees(const Quaternion& q) {
  // Inverse of EulerDegrees (y * x * z order).
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float sinX = 2.0f * (w * x - y * z);
  float ex;
  float ey;
  float ez;
  // Near a pitch of ±90 degrees, y and z turn about the same line, so z is set to 0 and y takes
  // the whole turn. This branch also keeps rounding above 1 away from asin.
  if (std::fabs(sinX) >= 0.99999f) {
    ex = std::copysign(3.14159265358979323846f / 2.0f, sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0.0f;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const float len = glm::length(forward);
  if (!(len > 1e-12f)) return IdentityRotation();
  const Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  // With forward and up both +y the cross product vanishes; Right then serves as the helper and r
  // becomes +z.
  if (glm::length(r) < 1e-6f) {
    // Forward parallel to up: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3::Up : Vec3::Right, f);
  }
  r = glm::normalize(r);
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4x4 m = glm::mat4_cast(rotation);
  // Scaling the rotation's columns applies scale first, then rotation, then translation.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vector4(position, 1.0f);
  return m;
}

}  // namespace engine
