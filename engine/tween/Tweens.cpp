/*
 * Keeps the list of running tweens and steps it once per Update. Create and NewSequence append to
 * the list; a tween that later gets a parent is skipped and then dropped, since its sequence moves
 * it. The list holds weak references, so a killed tween reads as null until the next Update
 * removes it. The list and the random generator share one state, which Reset restores together
 * with the default ease.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweeners.h"

namespace engine {

Ease Tweens::_sDefaultEase = Ease::OutQuad;

namespace {
constexpr uint32_t DEFAULT_SEED = 1;

struct TweenState {
  std::vector<Ref<Tween>> running;
  std::mt19937 rng{DEFAULT_SEED};
};

TweenState& State() {
  // Built on first use, so it does not depend on the order in which other statics are initialized.
  static TweenState state;
  return state;
}

template <typename F>
int ForEachOf(const Object* target, F&& f) {
  if (!target) return 0;
  // Copy: killing or completing runs callbacks that may start new tweens.
  const std::vector<Ref<Tween>> snapshot = State().running;
  int count = 0;
  for (const Ref<Tween>& ref : snapshot) {
    Tween* t = ref.Get();
    // An earlier call to f may have killed this tween, so the reference is resolved only now.
    // Nested tweens are reached through their sequence, whose HasTarget answers for them.
    if (t && !t->IsNested() && t->HasTarget(target)) {
      f(t);
      ++count;
    }
  }
  return count;
}
}  // namespace

void Tweens::Register(Tween* tween) {
  State().running.emplace_back(tween);
}

Sequence* Tweens::NewSequence() {
  // Unlike Create, this does not apply the default ease.
  Sequence* s = ObjectTable::Create<Sequence>();
  Register(s);
  return s;
}

Tween* Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  // ValueTweener passes its value by const reference, so the lambda adapts a setter that takes a
  // float.
  return Create<ValueTweener<float>>(std::move(getter), [set = std::move(setter)](const float& v) { set(v); }, end,
                                     duration);
}

Tween* Tweens::To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& end,
                  float duration) {
  return Create<ValueTweener<Vector3>>(std::move(getter), std::move(setter), end, duration);
}

int Tweens::Kill(const Object* target, bool complete) {
  return ForEachOf(target, [complete](Tween* t) { t->Kill(complete); });
}

int Tweens::Complete(const Object* target) {
  return ForEachOf(target, [](Tween* t) { t->Complete(); });
}

int Tweens::KillAll(bool complete) {
  // Copied because callbacks run by Kill may add tweens, which could reallocate the list during
  // the walk.
  const std::vector<Ref<Tween>> snapshot = State().running;
  int count = 0;
  for (const Ref<Tween>& ref : snapshot) {
    if (Tween* t = ref.Get(); t && !t->IsNested()) {
      t->Kill(complete);
      ++count;
    }
  }
  return count;
}

std::vector<Tween*> Tweens::TweensOf(const Object* target) {
  std::vector<Tween*> out;
  ForEachOf(target, [&](Tween* t) { out.push_back(t); });
  return out;
}

// Paused tweens count too, and so do completed ones kept by SetAutoKill(false).
int Tweens::ActiveCount() {
  int n = 0;
  for (const Ref<Tween>& ref : State().running)
    if (Tween* t = ref.Get(); t && !t->IsNested()) ++n;
  return n;
}

int Tweens::PlayingCount() {
  int n = 0;
  for (const Ref<Tween>& ref : State().running)
    if (Tween* t = ref.Get(); t && !t->IsNested() && t->IsPlaying()) ++n;
  return n;
}

std::mt19937& Tweens::Random() { return State().rng; }

void Tweens::SetRandomSeed(uint32_t seed) { State().rng.seed(seed); }

void Tweens::Update() {
  TweenState& s = State();
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  // Tweens made by callbacks during this pass start with the next frame.
  const size_t count = s.running.size();
  // Indexes are used because a callback may grow the list and invalidate iterators; the second
  // bound covers a callback that clears it through Reset.
  for (size_t i = 0; i < count && i < s.running.size(); ++i) {
    Tween* t = s.running[i].Get();
    if (!t || t->IsNested()) continue;
    t->Advance(t->IsUnscaled() ? unscaled : scaled);
  }
  // Removal waits until the pass is over, as erasing earlier would shift the entries still to be
  // stepped.
  std::erase_if(s.running, [](const Ref<Tween>& ref) {
    const Tween* t = ref.Get();
    return !t || t->IsNested();
  });
}

void Tweens::Reset() {
  TweenState& s = State();
  // Only the references are dropped: no tween is killed here and no OnKill runs.
  s.running.clear();
  s.rng.seed(DEFAULT_SEED);
  _sDefaultEase = Ease::OutQuad;
}

ENGINE_STATIC_RESET("engine.Tweens", [] { Tweens::Reset(); });

}  // namespace engine
