#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;

// The engine's bookkeeping of component lifecycles: which behaviours take
// part in the frame's passes, which still wait for Start, and what is to be
// destroyed at the end of the frame.
class Lifecycle {
 public:
  static Lifecycle& Get();

  // Called when a component is attached, or when an object becomes active.
  void OnAttached(Component* component);
  void OnActiveChanged(GameObject* object, bool active);
  void SetBehaviourEnabled(Behaviour* behaviour, bool enabled);

  void RunStarts();
  void RunUpdates();
  void RunFixedUpdates();
  void RunLateUpdates();
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationFocus(bool focused);
  void BroadcastApplicationQuit();

  void QueueDestroy(Object* object, double atGameTime);
  void RunDeferredDestroys(bool includeTimed = true);
  void DestroyNow(Object* object);

  size_t ActiveBehaviourCount() const;
  // Clears the entries of destroyed behaviours; the object table calls it
  // before it frees any object's memory.
  void ForgetDestroyed();
  void Reset();

 private:
  void Awaken(Behaviour* b);
  void Activate(Behaviour* b);
  void Deactivate(Behaviour* b);
  void NotifyDestroyed(Behaviour* b);
  void DestroyComponent(Component* c);
  void DestroyGameObject(GameObject* go);
  void DestroyChildren(GameObject* go);
  void Compact();
  // Calls `f` on every started active behaviour in list order; with `hook`
  // (one of Behaviour's HOOK_ bits), not on those whose class has no body for it.
  template <typename F>
  void ForEachActive(uint8_t hook, F&& f);

  // A behaviour held across frames. Get reads the pointer only while the
  // handle says the object is alive, so a destroyed one is skipped. The hot
  // update passes read the object's own alive flag instead (no table look-up):
  // that is safe because ForgetDestroyed clears every entry of a destroyed
  // behaviour before its memory can be freed.
  //
  // `started` mirrors the behaviour's own flag for entries of the active
  // list, so that a pass reads only the first cache line of each behaviour
  // (its vtable pointer and alive flag).
  struct Held {
    Behaviour* behaviour = nullptr;
    ObjectHandle handle;
    bool started = false;
    uint8_t hooksWithoutBody = 0;  // copied from the behaviour, read without touching it
    Behaviour* Get() const { return handle.IsAlive() ? behaviour : nullptr; }
  };
  std::vector<Held> _active;
  // An entry of _active was cleared, or may have died, since the last
  // compaction: only then does Compact walk the list.
  bool _activeHasGaps = false;
  int _passDepth = 0;
  std::vector<Held> _pendingStarts;
  struct PendingDestroy {
    ObjectHandle object;
    double atGameTime;
  };
  std::vector<PendingDestroy> _pendingDestroys;
};

}  // namespace engine
