#pragma once

// Axis-level access to a scene transform's world rotation. A destroyed or
// missing transform reads as the identity and ignores writes.

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "foundation/transforms/IRotation3D.h"

namespace VeltoEngine {

class BrumeTransformRotationWrapper final : public IRotation3D {
 public:
  explicit BrumeTransformRotationWrapper(engine::Transform* transform) : _transform(transform) {}

  engine::Quaternion _pQuaternion() const override;
  void Set_pQuaternion(const engine::Quaternion& quat) override;
  engine::Vector3 _pRight() const override;
  void Set_pRight(const engine::Vector3& v) override;
  engine::Vector3 _pUp() const override;
  void Set_pUp(const engine::Vector3& v) override;
  engine::Vector3 _pForward() const override;
  void Set_pForward(const engine::Vector3& v) override;

 private:
  engine::Ref<engine::Transform> _transform;
};

}  // namespace VeltoEngine
