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
  template <typename F>
  void ForEachActive(F&& f);

  // A behaviour held across frames: the pointer is read only while the
  // handle says the object is alive, so a destroyed one is skipped.
  struct Held {
    Behaviour* behaviour = nullptr;
    ObjectHandle handle;
    Behaviour* Get() const { return handle.IsAlive() ? behaviour : nullptr; }
  };
  std::vector<Held> _active;
  int _passDepth = 0;
  std::vector<Held> _pendingStarts;
  struct PendingDestroy {
    ObjectHandle object;
    double atGameTime;
  };
  std::vector<PendingDestroy> _pendingDestroys;
};

}  // namespace engine
