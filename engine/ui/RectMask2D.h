#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine::ui {

// Clips everything below its object to its rectangle, for drawing and for
// pointer presses. The softness (a fading edge, in canvas units along each
// axis) is kept for the renderer; the hard clip applies either way.
class RectMask2D : public Behaviour {
  ENGINE_TYPE(RectMask2D, Behaviour)

 public:
  Vector2 softness() const { return _softness; }
  void SetSoftness(Vector2 softness);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector2 _softness{0, 0};
};

}  // namespace engine::ui
