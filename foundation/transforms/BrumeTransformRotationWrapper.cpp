/*
 * Forwards rotation reads and writes to a scene transform and stores no rotation itself, so each
 * read gives the transform's present state. The pointer is fetched from _transform anew and tested
 * on each access. Axis setters work out a full quaternion with Rotation3d's static helpers and
 * pass it to Set_pQuaternion, the one place that writes.
 */
#include "foundation/transforms/BrumeTransformRotationWrapper.h"

#include "foundation/transforms/Rotation3d.h"

namespace VeltoEngine {

engine::Quaternion BrumeTransformRotationWrapper::_pQuaternion() const {
  engine::Transform* t = _transform.Get();
  return t ? t->rotation() : engine::IdentityRotation();
}

void BrumeTransformRotationWrapper::Set_pQuaternion(const engine::Quaternion& quat) {
  if (engine::Transform* t = _transform.Get()) t->SetRotation(quat);
}

engine::Vector3 BrumeTransformRotationWrapper::_pRight() const {
  engine::Transform* t = _transform.Get();
  return t ? t->right() : engine::Vec3::Right;
}

engine::Vector3 BrumeTransformRotationWrapper::_pUp() const {
  engine::Transform* t = _transform.Get();
  return t ? t->up() : engine::Vec3::Up;
}

engine::Vector3 BrumeTransformRotationWrapper::_pForward() const {
  engine::Transform* t = _transform.Get();
  return t ? t->forward() : engine::Vec3::Forward;
}

// Without a transform this still computes a rotation, from the default up axis, and
// Set_pQuaternion then drops it.
void BrumeTransformRotationWrapper::Set_pRight(const engine::Vector3& v) {
  Set_pQuaternion(Rotation3d::WithRight(v, _pUp()));
}

void BrumeTransformRotationWrapper::Set_pUp(const engine::Vector3& v) {
  Set_pQuaternion(Rotation3d::WithUp(v, _pRight()));
}

void BrumeTransformRotationWrapper::Set_pForward(const engine::Vector3& v) {
  Set_pQuaternion(Rotation3d::WithForward(v, _pUp()));
}

}  // namespace VeltoEngine
