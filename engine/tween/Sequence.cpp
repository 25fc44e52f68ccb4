/*
 * Builds a timeline from tweens, gaps and callbacks, then plays it by turning its own progress
 * into a time and moving the items there. The adding methods check with CanAdd, record a start
 * time and stretch the duration; this must happen before the sequence starts. During play ApplyAt
 * handles loops, direction and easing, and MoveTo drives the nested tweens and fires callbacks.
 * The last shown time and loop link one update to the next.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

Sequence::Sequence() { SetEaseQuietly(Ease::Linear); }

bool Sequence::CanAdd(const char* what, Tween* tween) const {
  if (started()) {
    Log::Warning(std::string("[Sequence] ") + what + ": a sequence cannot change once it has started");
    return false;
  }
  // Null passes without a warning, so callers test the pointer again before placing it.
  if (tween == nullptr) return true;
  if (!tween->IsAlive() || tween == this || tween->_parent != nullptr || tween->started()) {
    Log::Warning(std::string("[Sequence] ") + what +
                 ": only a live tween that has not started and is in no other sequence can be added");
    return false;
  }
  return true;
}

void Sequence::Place(float atTime, Tween* tween) {
  tween->_parent = this;
  tween->_autoKill = false;
  if (tween->_loops < 0) {
    Log::Warning("[Sequence] an endless tween inside a sequence plays its loop once");
    tween->_loops = 1;
  }
  Item item;
  item.start = std::max(atTime, 0.0f);
  item.tween = Ref<Tween>(tween);
  _items.push_back(std::move(item));
  // Join reuses this start time. On an empty sequence, appending a tween with 0.5 s delay and 2 s
  // length ends at 2.5; joining a 1 s tween starts it at 0 and leaves the duration at 2.5.
  _lastInsertTime = std::max(atTime, 0.0f);
  const float end = _lastInsertTime + tween->Delay() + tween->Duration(true);
  SetDuration(std::max(Duration(false), end));
}

Sequence* Sequence::Append(Tween* tween) {
  if (CanAdd("Append", tween) && tween) Place(Duration(false), tween);
  return this;
}

Sequence* Sequence::Join(Tween* tween) {
  if (CanAdd("Join", tween) && tween) Place(_lastInsertTime, tween);
  return this;
}

Sequence* Sequence::Insert(float atTime, Tween* tween) {
  if (CanAdd("Insert", tween) && tween) Place(atTime, tween);
  return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
  if (!CanAdd("AppendInterval", nullptr)) return this;
  // A Join after an interval starts together with the gap, not after it.
  _lastInsertTime = Duration(false);
  if (std::isfinite(seconds) && seconds > 0) SetDuration(Duration(false) + seconds);
  return this;
}

Sequence* Sequence::AppendCallback(Callback callback) { return InsertCallback(Duration(false), std::move(callback)); }

Sequence* Sequence::InsertCallback(float atTime, Callback callback) {
  if (!CanAdd("InsertCallback", nullptr)) return this;
  Item item;
  item.start = std::max(atTime, 0.0f);
  item.callback = std::move(callback);
  _items.push_back(std::move(item));
  _lastInsertTime = item.start;
  SetDuration(std::max(Duration(false), item.start));
  return this;
}

bool Sequence::TargetsAlive() const {
  if (!Tween::TargetsAlive()) return false;
  for (const Item& item : _items)
    if (Tween* t = item.tween.Get(); t && !t->TargetsAlive()) return false;
  return true;
}

bool Sequence::HasTarget(const Object* target) const {
  if (Tween::HasTarget(target)) return true;
  for (const Item& item : _items)
    if (Tween* t = item.tween.Get(); t && t->HasTarget(target)) return true;
  return false;
}

void Sequence::KillNested() {
  for (Item& item : _items) {
    if (Tween* t = item.tween.Get()) {
      t->_parent = nullptr;
      t->FinishKill();
    }
  }
}

void Sequence::ApplyAt(float position, int loopIndex) {
  const float duration = Duration(false);
  if (loopIndex != _shownLoop) {
    // A new loop: a restarting loop rewinds the nested tweens first; a
    // backward loop carries on from where the last one ended.
    if (_shownLoop >= 0 && loopType() != LoopType::Yoyo) MoveTo(0);
    _shownLoop = loopIndex;
    // Time -1 lets callbacks at time 0 count as crossed again. A backward loop keeps the old time
    // so that MoveTo sees time decreasing.
    if (!IsBackwardLoop(loopIndex)) _lastTime = -1;
  }
  // A sequence without length counts as finished and moves to time 0, which still fires its
  // callbacks there.
  float t = duration > 0 ? position / duration : 1.0f;
  if (IsBackwardLoop(loopIndex)) t = 1 - t;
  const float eased = duration > 0 ? EaseAt(t) * duration : 0.0f;
  // Back and Elastic easing can leave the timeline, so the time is clamped.
  MoveTo(std::clamp(eased, 0.0f, duration));
}

void Sequence::RewindToStart() {
  MoveTo(0);
  _shownLoop = 0;
  _lastTime = -1;
}

void Sequence::MoveTo(float time) {
  const bool forward = time >= _lastTime;
  const float previous = _lastTime;
  _lastTime = time;
  const Ref<Tween> self(this);
  const size_t count = _items.size();
  for (size_t n = 0; n < count; ++n) {
    if (!self) return;  // a callback killed the sequence
    // Moving backward visits the items in reverse, so of two tweens on one property the earlier
    // item writes last.
    const Item& item = _items[forward ? n : count - 1 - n];
    if (item.callback) {
      // Fires once per crossing: a callback at 1 fires on the step from 0.9 to 1.1 but not from
      // 1.1 to 1.2, and never while moving backward.
      if (forward && previous < item.start && time >= item.start) Fire(item.callback);
      continue;
    }
    Tween* tween = item.tween.Get();
    if (!tween) continue;
    const float span = tween->Delay() + tween->Duration(true);
    const float local = time - item.start;
    if (local < 0) {
      // A tween that has not started is left alone, so its start value is not taken too early.
      if (tween->started() && tween->_position > 0) tween->GotoNestedTime(0);
      continue;
    }
    tween->GotoNestedTime(std::min(local, span));
  }
}

}  // namespace engine
