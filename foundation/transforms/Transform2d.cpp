/*
 * Builds a plane transform's two axes from an angle in radians and maps points and directions
 * through them and back. UpdateAxes must run after any change of angle or handedness, since the
 * mapping methods read only the stored axes. Those axes stay perpendicular and of unit length,
 * mirrored or not, so the inverse needs just two dot products.
 */
#include "foundation/transforms/Transform2d.h"

#include <cmath>
#include <stdexcept>

#include "foundation/math/VectorText.h"

const Transform2d Transform2d::_identity{};

void Transform2d::UpdateAxes() {
  const float c = std::cos(_rotation);
  const float s = std::sin(_rotation);
  _xaxis = {c, s};
  _yaxis = {-s, c};
  if (_isRightHanded) {
    _xaxis.x = -_xaxis.x;
    _yaxis.x = -_yaxis.x;
  }
}

void Transform2d::SetIsRotated(bool isRotated) {
  if (isRotated) return;
  _rotation = 0;
  // These match what UpdateAxes yields for angle 0, down to the negative zero.
  _xaxis = _isRightHanded ? engine::Vector2(-1, 0) : engine::Vector2(1, 0);
  _yaxis = _isRightHanded ? engine::Vector2(0, 1) : engine::Vector2(-0.0f, 1);
}

engine::Vector2 Transform2d::operator[](int i) const {
  if (i == 0) return _xaxis;
  if (i == 1) return _yaxis;
  return {0, 0};
}

float Transform2d::At(int i, int j) const {
  // An axis index outside 0 to 1 yields 0 here; only j is checked.
  const engine::Vector2 axis = (*this)[i];
  if (j == 0) return axis.x;
  if (j == 1) return axis.y;
  throw std::out_of_range(VeltoEngine::VectorText::Join({"vector component index ", std::to_string(j), " is outside 0 to 1"}));
}

engine::Vector2 Transform2d::TransformPoint(const engine::Vector2& p) const {
  if (IsPlain()) return p + _position;
  // At position (2, 3) and a quarter turn, (1, 0) maps to about (2, 4).
  return _position + _xaxis * p.x + _yaxis * p.y;
}

engine::Vector2 Transform2d::TransformDirection(const engine::Vector2& d) const {
  if (IsPlain()) return d;
  return _xaxis * d.x + _yaxis * d.y;
}

engine::Vector2 Transform2d::InverseTransformPoint(const engine::Vector2& p) const {
  if (IsPlain()) return p - _position;
  const engine::Vector2 q = p - _position;
  return {glm::dot(_xaxis, q), glm::dot(_yaxis, q)};
}

engine::Vector2 Transform2d::InverseTransformDirection(const engine::Vector2& d) const {
  if (IsPlain()) return d;
  return {glm::dot(_xaxis, d), glm::dot(_yaxis, d)};
}

std::string Transform2d::ToString() const {
  using VeltoEngine::VectorText::Join;
  return Join({"[", VeltoEngine::VectorText::Of(_position), ",", VeltoEngine::VectorText::Number(_rotation), "]"});
}
