/*
 * Swells an object to a peak scale and back, then runs the callbacks waiting for the end.
 * TriggerPop starts the clock and Update drives both halves from it, writing the scale every
 * frame, even when idle. The static Pop does this with a temporary component.
 */
#include "shell/screens/ScalePopper.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_TYPE(ScalePopper) {
  t.Field("_popScale", &ScalePopper::_popScale);
  t.Field("_popTime", &ScalePopper::_popTime);
  t.Field("_unpopTime", &ScalePopper::_unpopTime);
  t.Field("_popEasing", &ScalePopper::_popEasing);
  t.Field("_unpopEasing", &ScalePopper::_unpopEasing);
}

void ScalePopper::Awake() { _baseScale = transform()->localScale(); }

void ScalePopper::TriggerPop(DOnEnd onEnd) {
  _isPopping = true;
  // Triggering during a pop restarts it; callbacks already waiting stay queued and run together at
  // the new end.
  _popClock = 0.0f;
  if (onEnd) _onNextPopEnd.push_back(std::move(onEnd));
}

void ScalePopper::Pop(engine::GameObject* obj, float popScale, float popTime, float unpopTime,
                      Easing::EaseType popEasing, Easing::EaseType unpopEasing, DOnEnd onEndPop) {
  if (!engine::IsPresent(obj)) return;
  auto* popper = obj->AddComponent<ScalePopper>();
  if (!popper) return;
  popper->_popScale = popScale;
  popper->_popTime = popTime;
  popper->_unpopTime = unpopTime;
  popper->_popEasing = popEasing;
  popper->_unpopEasing = unpopEasing;
  // The callback runs later, when the component may already be gone, hence the checked reference.
  // Only the component is destroyed, not the object.
  engine::Ref<ScalePopper> self(popper);
  popper->TriggerPop([self, onEndPop = std::move(onEndPop)] {
    if (ScalePopper* live = self.Get()) engine::Destroy(live);
    if (onEndPop) onEndPop();
  });
}

void ScalePopper::Update() {
  float factor = 1.0f;
  if (_isPopping) {
    _popClock += engine::Time::deltaTime();
    if (_popClock < _popTime) {
      factor = Easing::Ease(_popEasing, _popClock, _popTime, 1.0f, _popScale);
    } else if (_unpopTime > 0.0f) {
      // With times 0.1 and 0.2, a clock of 0.2 is halfway through the shrink.
      factor = Easing::Ease(_unpopEasing, _popClock - _popTime, _unpopTime, _popScale, 1.0f);
    }
    // A zero unpop time ends the pop at once instead of dividing by zero.
    if (_popClock >= _popTime && (_unpopTime <= 0.0f || factor <= 1.0f)) {
      factor = 1.0f;
      _isPopping = false;
      if (!_onNextPopEnd.empty()) {
        // The list is emptied first, so a callback may call TriggerPop without changing the vector
        // being walked.
        std::vector<DOnEnd> callbacks = std::exchange(_onNextPopEnd, {});
        for (DOnEnd& callback : callbacks) callback();
      }
    }
  }
  // Cuts off easing overshoot on both sides.
  _currentScale = std::max(1.0f, std::min(factor, _popScale));
  transform()->SetLocalScale(_baseScale * _currentScale);
}
