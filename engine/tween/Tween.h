#pragma once

#include <functional>
#include <limits>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class Sequence;

// How a tween with several loops starts each new loop.
enum class LoopType {
  Restart,      // from the start value again
  Yoyo,         // every second loop runs backwards
  Incremental,  // each loop continues from where the last one ended
};

// A running animation of values over time. Tweens are engine objects: they
// are owned by the engine, hand out weak references (Ref<Tween>) and read as
// absent once killed. A tween whose target (or linked object) is destroyed is
// killed at its next update without completing. Setters return the tween, so
// they chain: DOMove(t, p, 1)->SetEase(Ease::OutBounce)->OnComplete(...).
class Tween : public Object {
 public:
  using Callback = std::function<void()>;

  ~Tween() override;

  Tween* SetEase(Ease ease, float overshootOrAmplitude = EASE_DEFAULT_PARAMETER, float period = EASE_DEFAULT_PERIOD);
  // loops: 1 plays once, -1 forever.
  Tween* SetLoops(int loops, LoopType loopType = LoopType::Restart);
  Tween* SetDelay(float seconds);
  // true: runs on unscaled time, ignoring the game's time scale.
  Tween* SetUpdate(bool unscaledTime);
  Tween* SetAutoKill(bool autoKill);
  // The object this tween animates; killing by target finds it through this.
  Tween* SetTarget(Object* target);
  // Kills the tween (without completing) once `owner` is destroyed, so that
  // callbacks that use the owner never run after it is gone.
  Tween* SetLink(Object* owner);
  // The end value is taken as an offset from the start value.
  Tween* SetRelative(bool relative = true);

  Tween* OnStart(Callback callback);         // once, when it first starts (after its delay)
  Tween* OnPlay(Callback callback);          // whenever it goes from paused to playing
  Tween* OnUpdate(Callback callback);        // after every update that moved it
  Tween* OnStepComplete(Callback callback);  // at the end of every loop
  Tween* OnComplete(Callback callback);      // when the last loop ends
  Tween* OnKill(Callback callback);          // when it is killed, whatever the reason

  void Play();
  void Pause();
  void TogglePause();
  // Back to the start (values included) and playing again, delay and all.
  void Restart();
  // Jumps to the end, running the completion callbacks. No effect on
  // endless loops.
  void Complete();
  // Stops the tween for good; with complete it first jumps to the end.
  void Kill(bool complete = false);

  bool IsActive() const { return IsAlive(); }
  bool IsPlaying() const { return _playing && !_complete; }
  bool IsComplete() const { return _complete; }
  bool IsNested() const { return _parent != nullptr; }
  // One loop's duration, or all loops (infinity for endless loops).
  float Duration(bool includeLoops = true) const;
  float Elapsed(bool includeLoops = true) const;
  float ElapsedPercentage(bool includeLoops = true) const;
  int CompletedLoops() const { return _loopIndex; }
  float Delay() const { return _delay; }
  int Loops() const { return _loops; }
  bool IsUnscaled() const { return _unscaled; }
  Ease ease() const { return _ease; }
  Object* target() const { return _target.Get(); }

  // Moves the tween forward by `seconds` (the tween manager calls this).
  void Advance(float seconds);
  // Whether target or link (and, for sequences, those of nested tweens) are
  // still alive.
  virtual bool TargetsAlive() const;
  // Whether this tween or a nested one animates `target`.
  virtual bool HasTarget(const Object* target) const;

 protected:
  Tween() = default;

  // Captures start values; runs once, when the tween first starts.
  virtual void Startup() {}
  // Shows the state at `position` seconds into loop `loopIndex`.
  virtual void ApplyAt(float position, int loopIndex) = 0;
  // Kills nested tweens along with this one.
  virtual void KillNested() {}
  // Shows the start state again, without callbacks (for Restart).
  virtual void RewindToStart() { ApplyAt(0, 0); }

  bool IsBackwardLoop(int loopIndex) const { return _loopType == LoopType::Yoyo && (loopIndex % 2) == 1; }
  float EaseAt(float t) const { return Evaluate(_ease, t, _easeOvershoot, _easePeriod); }
  bool TargetAlive() const { return !_target.IsSet() || _target.IsAlive(); }
  void SetDuration(float duration) { _duration = duration; }
  bool started() const { return _started; }
  bool relative() const { return _relative; }
  LoopType loopType() const { return _loopType; }
  void SetEaseQuietly(Ease ease) { _ease = ease; }

  // Moves to `position` seconds after the delay (all loops counted); forward
  // moves run the callbacks they pass.
  void GotoPosition(float position);
  // For nested tweens: the time inside the parent's span, delay included.
  void GotoNestedTime(float time);

 private:
  friend class Sequence;
  friend class Tweens;
  void Fire(const Callback& callback);
  void FinishKill();

  float _duration = 0;
  float _delay = 0;
  float _delayElapsed = 0;
  float _position = 0;
  int _loops = 1;
  int _loopIndex = 0;
  LoopType _loopType = LoopType::Restart;
  Ease _ease = Ease::OutQuad;
  float _easeOvershoot = EASE_DEFAULT_PARAMETER;
  float _easePeriod = EASE_DEFAULT_PERIOD;
  bool _unscaled = false;
  bool _autoKill = true;
  bool _relative = false;
  bool _playing = true;
  bool _started = false;
  bool _complete = false;
  bool _killing = false;
  ObjectHandle _target;
  ObjectHandle _link;
  Sequence* _parent = nullptr;
  Callback _onStart, _onPlay, _onUpdate, _onStepComplete, _onComplete, _onKill;
};

}  // namespace engine
