#pragma once

// Reads and sets a rotation by its quaternion or its axes, whatever holds it.

#include "engine/math/Math.h"

namespace VeltoEngine {

class IRotation3D {
 public:
  virtual ~IRotation3D() = default;
  virtual engine::Quaternion _pQuaternion() const = 0;
  virtual void Set_pQuaternion(const engine::Quaternion& quat) = 0;
  virtual engine::Vector3 _pRight() const = 0;
  virtual void Set_pRight(const engine::Vector3& v) = 0;
  virtual engine::Vector3 _pUp() const = 0;
  virtual void Set_pUp(const engine::Vector3& v) = 0;
  virtual engine::Vector3 _pForward() const = 0;
  virtual void Set_pForward(const engine::Vector3& v) = 0;
};

}  // namespace VeltoEngine
