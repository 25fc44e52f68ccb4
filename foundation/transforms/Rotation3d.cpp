/*
 * Keeps a quaternion and the three axes it produces in step: each change, even of a single axis,
 * ends in Set_pQuaternion, which derives all the axes anew through AxesOf. The static helpers take
 * the axes they need as arguments and so also serve holders that store their rotation elsewhere.
 */
#include "foundation/transforms/Rotation3d.h"

#include <stdexcept>

#include "engine/core/Transform.h"
#include "foundation/math/VectorText.h"

namespace VeltoEngine {

float VectorComponent(const engine::Vector3& v, int j) {
  switch (j) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: throw std::out_of_range(VectorText::Join({"vector component index ", std::to_string(j), " is outside 0 to 2"}));
  }
}

Rotation3d::Rotation3d(const engine::Transform& transform) { Set_pQuaternion(transform.rotation()); }

// Expects a unit quaternion, since nothing is normalised. A quarter turn about y has y = w =
// 0.707, which gives right (0, 0, -1) and forward (1, 0, 0).
void Rotation3d::AxesOf(const engine::Quaternion& q, engine::Vector3& right, engine::Vector3& up,
                        engine::Vector3& forward) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  right = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w};
  up = {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w};
  forward = {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y};
}

// Right cross up is forward, and forward cross right is an up square to both, so v keeps its
// direction and the old up gives way. A v parallel to currentUp makes f the zero vector.
engine::Quaternion Rotation3d::WithRight(const engine::Vector3& v, const engine::Vector3& currentUp) {
  const engine::Vector3 f = glm::cross(v, currentUp);
  return engine::LookRotation(f, glm::cross(f, v));
}

engine::Quaternion Rotation3d::WithUp(const engine::Vector3& v, const engine::Vector3& currentRight) {
  return engine::LookRotation(glm::cross(currentRight, v), v);
}

engine::Quaternion Rotation3d::WithForward(const engine::Vector3& v, const engine::Vector3& currentUp) {
  return engine::LookRotation(v, currentUp);
}

void Rotation3d::Set_pQuaternion(const engine::Quaternion& quat) {
  _quat = quat;
  AxesOf(_quat, _right, _up, _forward);
}

// The new quaternion is complete before any axis is overwritten, so v may refer to one of this
// object's own axes.
void Rotation3d::Set_pRight(const engine::Vector3& v) { Set_pQuaternion(WithRight(v, _up)); }
void Rotation3d::Set_pUp(const engine::Vector3& v) { Set_pQuaternion(WithUp(v, _right)); }
void Rotation3d::Set_pForward(const engine::Vector3& v) { Set_pQuaternion(WithForward(v, _up)); }

engine::Vector3 Rotation3d::operator[](int i) const {
  switch (i) {
    case 0: return _right;
    case 1: return _up;
    case 2: return _forward;
    default: return {0, 0, 0};
  }
}

// A bad i yields 0 through the zero vector, while a bad j throws.
float Rotation3d::At(int i, int j) const { return VectorComponent((*this)[i], j); }

std::string Rotation3d::ToString() const {
  return VectorText::Join({"[", VectorText::Of(_right), ",", VectorText::Of(_up), ",", VectorText::Of(_forward), "]"});
}

}  // namespace VeltoEngine
