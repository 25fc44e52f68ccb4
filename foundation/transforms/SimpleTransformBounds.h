#pragma once

// MathHelper's extents and bounds mappings through a SimpleTransform. Its
// inverse is the transpose of its rotation, exact since it has no scale.

#include "engine/render/Bounds.h"
#include "foundation/transforms/SimpleTransform.h"

namespace MathHelper {

engine::Vector3 TransformExtents(const SimpleTransform& tm, const engine::Vector3& extents);
engine::Vector3 InverseTransformExtents(const SimpleTransform& tm, const engine::Vector3& extents);
engine::Bounds TransformBounds(const SimpleTransform& tm, const engine::Bounds& bounds);
engine::Bounds InverseTransformBounds(const SimpleTransform& tm, const engine::Bounds& bounds);

}  // namespace MathHelper
