#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// Makes a text or image rise into view while fading in, hold, then rise
// further while fading out, after each Reset. Driven by scaled frame time.
class FadeInUpandOut : public engine::Behaviour {
  ENGINE_TYPE(FadeInUpandOut, engine::Behaviour)

 public:
  // Starts (or restarts) the sequence at the fade-in.
  void Reset();

  // Set in the scene.
  float _fadeInLength = 0.5f;
  float _fadeOutLength = 0.5f;
  float _textHoldLength = 1.0f;
  bool _repeat = false;
  float _fadeInDistance = 2.0f;
  float _fadeOutDistance = 2.0f;
  engine::Ref<engine::ui::Text> _textWorldSpace;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Transform* Target() const;
  void SetHeight(float y) const;
  void SetAlpha(float alpha) const;
  // How far a phase moves this frame; no NaN from a zero length or frame.
  static float Step(float dt, float frac) { return dt > 0.0f ? dt * frac : 0.0f; }

  float _fadeInAnimTime = 0.0f;
  float _fadeOutAnimTime = 0.0f;
  float _textHoldAnimTime = 0.0f;
  float _fadeInTimeFrac = 1.0f;
  float _fadeOutTimeFrac = 1.0f;
  float _textHoldTimeFrac = 1.0f;
  engine::Vector3 _startPos{0, 0, 0};
  engine::Vector3 _holdPos{0, 0, 0};
  engine::Ref<engine::ui::Image> _image;
};
