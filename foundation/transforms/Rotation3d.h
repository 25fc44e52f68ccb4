#pragma once

// A rotation that keeps the images of its three axes at hand, so rotating
// and inverse-rotating a vector cost three dot products. The axes are
// recomputed from the quaternion after every change.

#include <string>

#include "engine/math/Math.h"

namespace engine {
class Transform;
}

namespace VeltoEngine {

class Rotation3d {
 public:
  Rotation3d() { SetIdentity(); }
  explicit Rotation3d(const engine::Quaternion& quat) { Set_pQuaternion(quat); }
  // The transform's world rotation.
  explicit Rotation3d(const engine::Transform& transform);

  void SetIdentity() { Set_pQuaternion(engine::IdentityRotation()); }

  const engine::Quaternion& _pQuaternion() const { return _quat; }
  void Set_pQuaternion(const engine::Quaternion& quat);

  const engine::Vector3& _pRight() const { return _right; }
  const engine::Vector3& _pUp() const { return _up; }
  const engine::Vector3& _pForward() const { return _forward; }
  // Setting one axis rebuilds the rotation with a look rotation that keeps
  // the current up (or, for up, the current right) as the reference.
  void Set_pRight(const engine::Vector3& v);
  void Set_pUp(const engine::Vector3& v);
  void Set_pForward(const engine::Vector3& v);

  // The rows of the matrix whose columns are the axes.
  engine::Vector3 _pTransposedRight() const { return {_right.x, _up.x, _forward.x}; }
  engine::Vector3 _pTransposedUp() const { return {_right.y, _up.y, _forward.y}; }
  engine::Vector3 _pTransposedForward() const { return {_right.z, _up.z, _forward.z}; }

  // 0 right, 1 up, 2 forward, anything else the zero vector.
  engine::Vector3 operator[](int i) const;
  // Component j of axis i; j outside 0 to 2 raises std::out_of_range.
  float At(int i, int j) const;

  engine::Vector3 RotateVector(const engine::Vector3& v) const { return _right * v.x + _up * v.y + _forward * v.z; }
  engine::Vector3 InverseRotateVector(const engine::Vector3& v) const {
    return {glm::dot(_right, v), glm::dot(_up, v), glm::dot(_forward, v)};
  }

  // "[right,up,forward]"
  std::string ToString() const;

  // The images of the three axes under a quaternion (x, y, z, w).
  static void AxesOf(const engine::Quaternion& q, engine::Vector3& right, engine::Vector3& up,
                     engine::Vector3& forward);
  // The rotations that setting one axis produces, from the current axes.
  static engine::Quaternion WithRight(const engine::Vector3& v, const engine::Vector3& currentUp);
  static engine::Quaternion WithUp(const engine::Vector3& v, const engine::Vector3& currentRight);
  static engine::Quaternion WithForward(const engine::Vector3& v, const engine::Vector3& currentUp);

 private:
  engine::Vector3 _right{1, 0, 0};
  engine::Vector3 _up{0, 1, 0};
  engine::Vector3 _forward{0, 0, 1};
  engine::Quaternion _quat{1, 0, 0, 0};
};

// Component j (0 to 2) of a vector; anything else raises std::out_of_range.
float VectorComponent(const engine::Vector3& v, int j);

}  // namespace VeltoEngine
