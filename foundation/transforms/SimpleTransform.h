/*
 * Maps points and directions between a local space and its surrounding space by a rotation and a
 * shift. The axes live in a Rotation3d, which renews them whenever the quaternion is set, so
 * position and rotation can be changed in any order with nothing to refresh.
 */
#pragma once

// A rigid transform (position and rotation) that keeps its axes at hand.

#include <string>

#include "engine/math/Math.h"
#include "foundation/transforms/Rotation3d.h"

class SimpleTransform {
 public:
  SimpleTransform() = default;
  SimpleTransform(const engine::Vector3& position, const engine::Quaternion& rotation)
      : _position(position), _rotation(rotation) {}
  // The transform's world position and rotation (also used as an implicit
  // conversion from a scene transform).
  SimpleTransform(const engine::Transform& transform);  // NOLINT(google-explicit-constructor)

  void SetIdentity() {
    _position = {0, 0, 0};
    _rotation.SetIdentity();
  }

  // The references handed out here and below point into this object: they show later changes and
  // must not outlive it.
  const engine::Vector3& position() const { return _position; }
  void SetPosition(const engine::Vector3& position) { _position = position; }
  const engine::Quaternion& rotation() const { return _rotation._pQuaternion(); }
  void SetRotation(const engine::Quaternion& rotation) { _rotation.Set_pQuaternion(rotation); }
  const engine::Vector3& right() const { return _rotation._pRight(); }
  const engine::Vector3& up() const { return _rotation._pUp(); }
  const engine::Vector3& forward() const { return _rotation._pForward(); }
  const VeltoEngine::Rotation3d& rotation3d() const { return _rotation; }

  engine::Vector3 operator[](int i) const { return _rotation[i]; }
  float At(int i, int j) const { return _rotation.At(i, j); }

  // Rotates first, then shifts. With position (5, 0, 0) and a quarter turn about y, (0, 0, 1)
  // becomes (1, 0, 0) and then (6, 0, 0).
  engine::Vector3 TransformPoint(const engine::Vector3& p) const { return _position + _rotation.RotateVector(p); }
  engine::Vector3 TransformDirection(const engine::Vector3& d) const { return _rotation.RotateVector(d); }
  // Undoes TransformPoint in reverse order, so the position has to come off before the rotation is
  // reversed.
  engine::Vector3 InverseTransformPoint(const engine::Vector3& p) const {
    return _rotation.InverseRotateVector(p - _position);
  }
  engine::Vector3 InverseTransformDirection(const engine::Vector3& d) const { return _rotation.InverseRotateVector(d); }

  // "[right,up,forward,position]"
  std::string ToString() const;

 private:
  engine::Vector3 _position{0, 0, 0};
  VeltoEngine::Rotation3d _rotation;
};
