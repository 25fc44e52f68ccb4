/*
 * Copies position and rotation out of a scene transform at construction, so later moves of that
 * transform do not show here; the text form reads the stored values.
 */
#include "foundation/transforms/SimpleTransform.h"

#include "engine/core/Transform.h"
#include "foundation/math/VectorText.h"

SimpleTransform::SimpleTransform(const engine::Transform& transform)
    : _position(transform.position()), _rotation(transform.rotation()) {}

std::string SimpleTransform::ToString() const {
  using VeltoEngine::VectorText::Join;
  using VeltoEngine::VectorText::Of;
  return Join({"[", Of(right()), ",", Of(up()), ",", Of(forward()), ",", Of(_position), "]"});
}
