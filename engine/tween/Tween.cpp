/*
 * Drives one tween from its delay to its kill. Advance uses up the delay, then GotoPosition turns
 * a time counted over all loops into a loop index and a local time, hands both to ApplyAt and
 * fires the callbacks it passes. The first move runs Startup once, so start values are read only
 * after the delay. A callback may kill the tween, so code that goes on after one checks IsAlive
 * and _killing again. A tween with a parent leaves Restart, Complete and Kill to its sequence.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace engine {

Tween::~Tween() = default;

Tween* Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  _ease = ease;
  _easeOvershoot = overshootOrAmplitude;
  _easePeriod = period;
  return this;
}

Tween* Tween::SetLoops(int loops, LoopType loopType) {
  if (_started) {
    Log::Warning("[Tween] SetLoops: ignored on a tween that has already started");
    return this;
  }
  // Any negative count is stored as -1 and 0 becomes 1, so the loop arithmetic sees either endless
  // or at least one loop.
  _loops = loops < 0 ? -1 : std::max(loops, 1);
  _loopType = loopType;
  return this;
}

Tween* Tween::SetDelay(float seconds) {
  _delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  return this;
}

Tween* Tween::SetUpdate(bool unscaledTime) {
  _unscaled = unscaledTime;
  return this;
}

Tween* Tween::SetAutoKill(bool autoKill) {
  _autoKill = autoKill;
  return this;
}

Tween* Tween::SetTarget(Object* target) {
  _target = ObjectHandle::Of(target);
  return this;
}

Tween* Tween::SetLink(Object* owner) {
  _link = ObjectHandle::Of(owner);
  return this;
}

Tween* Tween::SetRelative(bool relative) {
  _relative = relative;
  return this;
}

Tween* Tween::OnStart(Callback callback) {
  _onStart = std::move(callback);
  return this;
}
Tween* Tween::OnPlay(Callback callback) {
  _onPlay = std::move(callback);
  return this;
}
Tween* Tween::OnUpdate(Callback callback) {
  _onUpdate = std::move(callback);
  return this;
}
Tween* Tween::OnStepComplete(Callback callback) {
  _onStepComplete = std::move(callback);
  return this;
}
Tween* Tween::OnComplete(Callback callback) {
  _onComplete = std::move(callback);
  return this;
}
Tween* Tween::OnKill(Callback callback) {
  _onKill = std::move(callback);
  return this;
}

void Tween::Play() {
  // Tweens are created playing, so OnPlay needs an earlier pause to fire.
  if (!IsAlive() || _playing) return;
  _playing = true;
  Fire(_onPlay);
}

void Tween::Pause() { _playing = false; }

void Tween::TogglePause() {
  if (_playing)
    Pause();
  else
    Play();
}

void Tween::Restart() {
  if (!IsAlive()) return;
  if (_parent) {
    Log::Warning("[Tween] Restart: a tween inside a sequence follows its sequence");
    return;
  }
  // Before the first start no values are captured, so there is nothing to rewind. _started stays
  // true, so a restarted tween reuses its captured start values and does not fire OnStart again.
  if (_started && TargetsAlive()) {
    _loopIndex = 0;
    _position = 0;
    RewindToStart();
  }
  _complete = false;
  _delayElapsed = 0;
  Play();
}

void Tween::Complete() {
  if (!IsAlive() || _loops < 0 || _complete) return;
  if (_parent) {
    Log::Warning("[Tween] Complete: a tween inside a sequence completes with its sequence");
    return;
  }
  if (!TargetsAlive()) {
    FinishKill();
    return;
  }
  // Skips what is left of the delay; the jump also works while paused, since GotoPosition does not
  // look at _playing.
  _delayElapsed = _delay;
  GotoPosition(Duration(true));
}

void Tween::Kill(bool complete) {
  if (!IsAlive() || _killing) return;
  if (_parent) {
    Log::Warning("[Tween] Kill: a tween inside a sequence is killed with its sequence");
    return;
  }
  if (complete) {
    Complete();
    // Completing may already have killed the tween, through auto-kill or a callback.
    if (!IsAlive() || _killing) return;
  }
  FinishKill();
}

void Tween::FinishKill() {
  if (!IsAlive() || _killing) return;
  // Set before any callback runs, so a Kill from inside OnKill returns at once. The release comes
  // last, after OnKill has used the tween.
  _killing = true;
  _playing = false;
  KillNested();
  Fire(_onKill);
  ObjectTable::Get().Release(this);
}

void Tween::Fire(const Callback& callback) {
  if (!callback) return;
  Callback copy = callback;  // the callback may replace itself
  copy();
}

float Tween::Duration(bool includeLoops) const {
  if (!includeLoops) return _duration;
  if (_loops < 0) return std::numeric_limits<float>::infinity();
  return _duration * static_cast<float>(_loops);
}

float Tween::Elapsed(bool includeLoops) const {
  if (includeLoops) return _position;
  // With loops of 2 seconds, position 5 and _loopIndex 2 give 5 - 4 = 1 second into the third
  // loop.
  return _complete ? _duration : _position - static_cast<float>(_loopIndex) * _duration;
}

float Tween::ElapsedPercentage(bool includeLoops) const {
  const float total = Duration(includeLoops);
  if (!std::isfinite(total)) return 0;
  // A zero total cannot be divided by, so progress is all or nothing here.
  if (total <= 0) return _complete ? 1.0f : 0.0f;
  return std::clamp(Elapsed(includeLoops) / total, 0.0f, 1.0f);
}

bool Tween::TargetsAlive() const {
  // A handle that was never set counts as alive.
  return (!_target.IsSet() || _target.IsAlive()) && (!_link.IsSet() || _link.IsAlive());
}

bool Tween::HasTarget(const Object* target) const { return target && _target == ObjectHandle::Of(target); }

void Tween::Advance(float seconds) {
  if (!IsAlive() || _killing || !_playing || _complete) return;
  if (!TargetsAlive()) {
    FinishKill();
    return;
  }
  float dt = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  if (_delayElapsed < _delay) {
    _delayElapsed += dt;
    if (_delayElapsed < _delay) return;
    // Time beyond the delay is carried into the animation: delay 1, elapsed 0.9 and a step of 0.3
    // leave 0.2 to play.
    dt = _delayElapsed - _delay;
    _delayElapsed = _delay;
  }
  GotoPosition(_position + dt);
}

void Tween::GotoNestedTime(float time) {
  if (time < _delay) {
    // A parent moving back before the delay returns the tween to its start; one that has not
    // started stays untouched, so its start values are still read later.
    if (_started && _position > 0) GotoPosition(0);
    return;
  }
  GotoPosition(time - _delay);
}

void Tween::GotoPosition(float position) {
  if (!TargetsAlive()) return;
  if (!_started) {
    _started = true;
    Startup();
    Fire(_onStart);
    if (!IsAlive() || _killing) return;
  }
  const float full = Duration(true);
  position = std::clamp(position, 0.0f, full);
  if (_complete && position >= full) return;  // already shown at its end
  const bool reachesEnd = _loops >= 0 && position >= full;

  int loop = 0;
  float local = 0;
  // A zero duration would divide by zero, so it goes straight to the last loop, or to loop 0 when
  // endless.
  if (_duration <= 0) {
    loop = std::max(_loops - 1, 0);
  } else if (reachesEnd) {
    // Dividing would give one loop too many: 3 loops of 2 seconds at position 6 give index 3, but
    // the end belongs to loop 2 at local time 2.
    loop = _loops - 1;
    local = _duration;
  } else {
    loop = static_cast<int>(std::floor(position / _duration));
    local = position - static_cast<float>(loop) * _duration;
  }

  if (position >= _position && !_complete) {
    // Forward: close every loop passed on the way (only the last few of a
    // very large jump, so an endless short loop cannot stall the frame).
    if (loop - _loopIndex > 4) _loopIndex = loop - 4;
    // Each passed loop is shown at its end before its callback. A jump from loop 0 to 10 starts at
    // 6 and so fires OnStepComplete four times.
    while (_loopIndex < loop) {
      ApplyAt(_duration, _loopIndex);
      Fire(_onStepComplete);
      if (!IsAlive() || _killing) return;
      ++_loopIndex;
    }
  } else {
    // Moving back fires no step callbacks, and clearing _complete lets the end be reached and
    // reported again.
    _loopIndex = loop;
    _complete = false;
  }
  ApplyAt(local, loop);
  _position = position;
  Fire(_onUpdate);
  if (!IsAlive() || _killing) return;

  // The loop above stops before the last loop, so that loop's OnStepComplete fires here, ahead of
  // OnComplete.
  if (reachesEnd && !_complete) {
    _complete = true;
    Fire(_onStepComplete);
    if (!IsAlive() || _killing) return;
    Fire(_onComplete);
    if (_autoKill && !_parent && IsAlive() && !_killing) FinishKill();
  }
}

}  // namespace engine
