#pragma once

// A rigid transform in the plane: an angle, a position and the images of
// the x and y axes, optionally mirrored (right-handed: the x components of
// both axes negated).

#include <string>

#include "engine/math/Math.h"

class Transform2d {
 public:
  Transform2d() = default;
  Transform2d(const engine::Vector2& position, float rotation) : _position(position) { SetRotation(rotation); }

  static Transform2d Identity() { return _identity; }
  void SetIdentity() { *this = _identity; }

  const engine::Vector2& Position() const { return _position; }
  void SetPosition(const engine::Vector2& position) { _position = position; }
  float Rotation() const { return _rotation; }
  void SetRotation(float rotation) {
    _rotation = rotation;
    UpdateAxes();
  }
  bool IsRightHanded() const { return _isRightHanded; }
  void SetIsRightHanded(bool isRightHanded) { SetRightHanded(isRightHanded); }

  engine::Vector2 Right() const { return _isRightHanded ? -_xaxis : _xaxis; }
  engine::Vector2 Left() const { return -Right(); }
  engine::Vector2 Up() const { return _yaxis; }

  bool IsRotated() const { return _rotation != 0; }
  // false: rotation 0 and the axes reset; true: nothing.
  void SetIsRotated(bool isRotated);

  // 0 the x axis, 1 the y axis, anything else (0, 0).
  engine::Vector2 operator[](int i) const;
  // Component j (0 or 1) of axis i; anything else raises std::out_of_range.
  float At(int i, int j) const;

  engine::Vector2 TransformPoint(const engine::Vector2& p) const;
  engine::Vector2 TransformDirection(const engine::Vector2& d) const;
  engine::Vector2 InverseTransformPoint(const engine::Vector2& p) const;
  engine::Vector2 InverseTransformDirection(const engine::Vector2& d) const;

  // "[position,rotation]"
  std::string ToString() const;

 private:
  void SetRightHanded(bool isRightHanded) {
    _isRightHanded = isRightHanded;
    UpdateAxes();
  }
  void UpdateAxes();
  bool IsPlain() const { return _rotation == 0 && !_isRightHanded; }
  engine::Vector2 TransposedX() const { return {_xaxis.x, _yaxis.x}; }
  engine::Vector2 TransposedY() const { return {_xaxis.y, _yaxis.y}; }

  static const Transform2d _identity;

  engine::Vector2 _xaxis{1, 0};
  engine::Vector2 _yaxis{-0.0f, 1};
  engine::Vector2 _position{0, 0};
  float _rotation = 0;
  bool _isRightHanded = false;
};
