/*
 * Carries axis-aligned boxes through a SimpleTransform: the centre maps as a point, while the half
 * sizes are combined through the rotation's absolute values, so the new box encloses the turned
 * one.
 */
#include "foundation/transforms/SimpleTransformBounds.h"

#include <cmath>

namespace MathHelper {

engine::Vector3 TransformExtents(const SimpleTransform& tm, const engine::Vector3& extents) {
  // M(i, j) = component i of axis j.
  engine::Vector3 result{0, 0, 0};
  // Taking each product's absolute value finds the farthest corner on every axis: extents (1, 1,
  // 0) turned 45 degrees about z give 0.707 + 0.707 = 1.414 on x and y.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) result[i] += std::fabs(tm[j][i] * extents[j]);
  return result;
}

engine::Vector3 InverseTransformExtents(const SimpleTransform& tm, const engine::Vector3& extents) {
  // M(i, j) = component j of axis i: the transpose.
  engine::Vector3 result{0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) result[i] += std::fabs(tm[i][j] * extents[j]);
  return result;
}

engine::Bounds TransformBounds(const SimpleTransform& tm, const engine::Bounds& bounds) {
  engine::Bounds result;
  result.center = tm.TransformPoint(bounds.center);
  result.extents = TransformExtents(tm, bounds.extents);
  return result;
}

engine::Bounds InverseTransformBounds(const SimpleTransform& tm, const engine::Bounds& bounds) {
  engine::Bounds result;
  result.center = tm.InverseTransformPoint(bounds.center);
  result.extents = InverseTransformExtents(tm, bounds.extents);
  return result;
}

}  // namespace MathHelper
