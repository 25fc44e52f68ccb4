#include "engine/ui/Affine2.h"

#include <cmath>

namespace engine::ui {

Vector2 Affine2::AxisScale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }

Affine2 AffineFromLocal(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  if (rotation.x == 0 && rotation.y == 0 && rotation.z == 0) return {scale.x, 0, 0, scale.y, position.x, position.y};
  const glm::mat3 r = glm::mat3_cast(rotation);
  // Columns of the rotation scaled by the axis scales, projected to the plane.
  return {r[0][0] * scale.x, r[0][1] * scale.x, r[1][0] * scale.y, r[1][1] * scale.y, position.x, position.y};
}

}  // namespace engine::ui
