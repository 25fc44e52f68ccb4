/*
 * Runs three countdowns, fade-in, hold and fade-out, each falling from 1 to 0 and setting the next
 * to 1 as it passes below zero. Reset arms the first, and Update advances whichever are above
 * zero. Start must have run first, since it turns the lengths into per-second rates and records
 * the start height.
 */
#include "shell/screens/FadeInUpandOut.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_TYPE(FadeInUpandOut) {
  t.Field("_fadeInLength", &FadeInUpandOut::_fadeInLength);
  t.Field("_fadeOutLength", &FadeInUpandOut::_fadeOutLength);
  t.Field("_textHoldLength", &FadeInUpandOut::_textHoldLength);
  t.Field("_repeat", &FadeInUpandOut::_repeat);
  t.Field("_fadeInDistance", &FadeInUpandOut::_fadeInDistance);
  t.Field("_fadeOutDistance", &FadeInUpandOut::_fadeOutDistance);
  t.Field("_textWorldSpace", &FadeInUpandOut::_textWorldSpace);
}

namespace {
// A length of 0.5 gives a rate of 2 per second. Zero or less gives infinity, so the phase ends on
// the first frame with a positive delta.
float Fraction(float length) { return length > 0.0f ? 1.0f / length : std::numeric_limits<float>::infinity(); }
}  // namespace

engine::Transform* FadeInUpandOut::Target() const {
  if (engine::ui::Text* text = _textWorldSpace.Get()) return text->transform();
  return transform();
}

// Rereads the position so that x and z keep whatever else has moved them.
void FadeInUpandOut::SetHeight(float y) const {
  engine::Transform* target = Target();
  engine::Vector3 p = target->position();
  p.y = y;
  target->SetPosition(p);
}

void FadeInUpandOut::SetAlpha(float alpha) const {
  engine::ui::Graphic* graphic = _textWorldSpace.Get();
  if (!graphic) graphic = _image.Get();
  if (!graphic) return;
  engine::Color c = graphic->color();
  c.a = alpha;
  graphic->SetColor(c);
}

void FadeInUpandOut::Start() {
  _image = gameObject()->GetComponent<engine::ui::Image>();
  _fadeInTimeFrac = Fraction(_fadeInLength);
  _fadeOutTimeFrac = Fraction(_fadeOutLength);
  _textHoldTimeFrac = Fraction(_textHoldLength);
  engine::Transform* target = Target();
  // The placed position is where the fade-in ends: placed at y 10 with distance 2, the target
  // starts at 8.
  _startPos = target->position() - engine::Vector3{0, _fadeInDistance, 0};
  target->SetPosition(_startPos);
}

void FadeInUpandOut::Reset() {
  // Clearing the other two phases keeps a restart midway from running two phases at once.
  _textHoldAnimTime = 0.0f;
  _fadeInAnimTime = 1.0f;
  _fadeOutAnimTime = 0.0f;
}

void FadeInUpandOut::Update() {
  const float dt = engine::Time::deltaTime();
  if (_fadeInAnimTime > 0.0f) {
    float t = _fadeInAnimTime - Step(dt, _fadeInTimeFrac);
    if (t < 0.0f) {
      t = 0.0f;
      _textHoldAnimTime = 1.0f;
    }
    _fadeInAnimTime = t;
    // Cosine easing: at t 0.5, a and c are both 0.5, so the target is halfway up, while the
    // squared alpha is only 0.25.
    const float a = (1.0f - std::cos(std::numbers::pi_v<float> * t)) / 2.0f;
    const float c = 1.0f - a;
    SetHeight(a * _startPos.y + c * (_startPos.y + _fadeInDistance));
    SetAlpha(c * c);
  }
  if (_textHoldAnimTime > 0.0f) {
    _textHoldAnimTime -= Step(dt, _textHoldTimeFrac);
    if (_textHoldAnimTime < 0.0f) {
      _textHoldAnimTime = 0.0f;
      _fadeOutAnimTime = 1.0f;
      // The fade-out rises from the height held at this moment.
      _holdPos = Target()->position();
    }
  }
  if (_fadeOutAnimTime > 0.0f) {
    const float f = std::max(0.0f, _fadeOutAnimTime - Step(dt, _fadeOutTimeFrac));
    _fadeOutAnimTime = f;
    SetHeight(f * _holdPos.y + (1.0f - f) * (_holdPos.y + _fadeOutDistance));
    SetAlpha(f * f);
  }
}
