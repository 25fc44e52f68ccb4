#pragma once

#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

// A timeline of tweens, intervals and callbacks, itself a tween: it can be
// eased as a whole, looped (also back and forth) and killed. Tweens placed
// in a sequence belong to it from then on; their start values are taken
// when the sequence first reaches them, so a second tween of the same
// property continues from where the first one ended.
class Sequence final : public Tween {
 public:
  Sequence();

  // At the end of the sequence.
  Sequence* Append(Tween* tween);
  // At the start time of the last item added.
  Sequence* Join(Tween* tween);
  // At `atTime` seconds from the sequence's start.
  Sequence* Insert(float atTime, Tween* tween);
  Sequence* AppendInterval(float seconds);
  Sequence* AppendCallback(Callback callback);
  Sequence* InsertCallback(float atTime, Callback callback);

  bool TargetsAlive() const override;
  bool HasTarget(const Object* target) const override;
  size_t ItemCount() const { return _items.size(); }

 protected:
  void ApplyAt(float position, int loopIndex) override;
  void KillNested() override;
  void RewindToStart() override;

 private:
  struct Item {
    float start = 0;
    Ref<Tween> tween;  // empty for callbacks
    Callback callback;
  };
  bool CanAdd(const char* what, Tween* tween) const;
  void Place(float atTime, Tween* tween);
  // Moves every nested item to sequence time `time`.
  void MoveTo(float time);

  std::vector<Item> _items;
  float _lastInsertTime = 0;
  float _lastTime = -1;  // sequence time last shown; -1 before the loop's first update
  int _shownLoop = -1;
};

}  // namespace engine
