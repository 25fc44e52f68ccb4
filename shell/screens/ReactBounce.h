#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

// An elastic squash-and-recover bounce of its object with a haptic pulse.
class ReactBounce : public engine::Behaviour {
  ENGINE_TYPE(ReactBounce, engine::Behaviour)

 public:
  // Starts (or restarts) a bounce; a full one (1) starts squashed to 0.618
  // of the base scale and pulses heavily, a smaller one pulses medium.
  void Bounce(float animFrac = 1.0f, bool addHaptic = true);

  // Set in the scene.
  float animSpeed = 1.0f;
  bool bypassHorizontal = false;

  float _pReactAnimTime() const { return reactAnimTime; }

 protected:
  void Start() override;
  void Update() override;

 private:
  float reactAnimTime = 0.0f;
  engine::Vector3 baseScale{1, 1, 1};
  engine::Vector3 baseLocalPosition{0, 0, 0};
};
