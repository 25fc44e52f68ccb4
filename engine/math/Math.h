#pragma once

// The engine's maths value types. The world is left-handed: right is +x, up
// is +y and forward is +z. Quaternions multiply so that q1 * q2 applies q2
// first. Only the camera projection knows about handedness.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
};

namespace Vec3 {
inline constexpr Vector3 Zero{0, 0, 0};
inline constexpr Vector3 One{1, 1, 1};
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
}  // namespace Vec3

// Quaternion from (x, y, z, w) in that order (glm's constructor takes w first).
inline Quaternion MakeQuaternion(float x, float y, float z, float w) { return Quaternion(w, x, y, z); }
inline Quaternion IdentityRotation() { return Quaternion(1, 0, 0, 0); }

// Rotation from Euler angles in degrees, applied z, then x, then y.
Quaternion EulerDegrees(const Vector3& degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation.
Vector3 ToEulerDegrees(const Quaternion& rotation);
// Rotation that turns +z to `forward` with +y as near `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::Up);
// Rotation of `degrees` around `axis`.
Quaternion AngleAxisDegrees(float degrees, const Vector3& axis);

// Translation, rotation and scale in one matrix.
Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

}  // namespace engine
