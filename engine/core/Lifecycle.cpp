#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Invoker.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace engine {

Lifecycle& Lifecycle::Get() {
  static Lifecycle lifecycle;
  return lifecycle;
}

void Lifecycle::Awaken(Behaviour* b) {
  if (b->_awoken) return;
  b->_awoken = true;
  b->Awake();
}

void Lifecycle::Activate(Behaviour* b) {
  if (b->_isActiveAndEnabled || b->_destroyed || !b->IsAlive()) return;
  b->_isActiveAndEnabled = true;
  b->_updateSlot = static_cast<int>(_active.size());
  _active.push_back({b, b->Handle(), b->_started, b->_hooksWithoutBody});
  if (!b->_started && !b->_pendingStart) {
    b->_pendingStart = true;
    _pendingStarts.push_back({b, b->Handle()});
  }
  b->OnEnable();
}

void Lifecycle::Deactivate(Behaviour* b) {
  if (!b->_isActiveAndEnabled) return;
  b->_isActiveAndEnabled = false;
  if (b->_updateSlot >= 0 && static_cast<size_t>(b->_updateSlot) < _active.size()) {
    _active[static_cast<size_t>(b->_updateSlot)] = {};
    _activeHasGaps = true;
  }
  b->_updateSlot = -1;
  b->OnDisable();
}

void Lifecycle::OnAttached(Component* component) {
  auto* b = dynamic_cast<Behaviour*>(component);
  if (!b) return;
  GameObject* go = b->gameObject();
  if (!go->activeInHierarchy()) return;  // Awake waits for the first activation
  Awaken(b);
  if (!b->IsAlive() || !go->IsAlive() || !go->activeInHierarchy()) return;
  if (b->_enabled) Activate(b);
}

void Lifecycle::OnActiveChanged(GameObject* object, bool active) {
  // The object's own components; the caller walks the hierarchy.
  const std::vector<Component*> components = object->components();
  for (Component* c : components) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b || !b->IsAlive()) continue;
    if (active) {
      if (!object->activeInHierarchy()) return;  // deactivated by an earlier hook
      Awaken(b);
      if (b->IsAlive() && b->_enabled && object->activeInHierarchy()) Activate(b);
    } else {
      Deactivate(b);
      RoutineScheduler::Get().StopAll(b);
    }
  }
}

void Lifecycle::SetBehaviourEnabled(Behaviour* b, bool enabled) {
  if (b->_enabled == enabled) return;
  b->_enabled = enabled;
  GameObject* go = b->gameObject();
  if (!go || !go->activeInHierarchy() || b->_destroyed) return;
  if (enabled) {
    Awaken(b);
    if (b->IsAlive() && b->_enabled) Activate(b);
  } else {
    Deactivate(b);
  }
}

namespace {
constexpr size_t PREFETCH_DISTANCE = 24;
}  // namespace

template <typename F>
void Lifecycle::ForEachActive(uint8_t hook, F&& f) {
  ++_passDepth;
  const size_t count = _active.size();
  for (size_t i = 0; i < count; ++i) {
    // The behaviours lie scattered among their objects, transforms and
    // names: asking for the one a few entries ahead keeps a long pass from
    // waiting on memory. (A prefetch is only a hint: an empty or stale entry
    // does no harm.)
    if (i + PREFETCH_DISTANCE < count) __builtin_prefetch(_active[i + PREFETCH_DISTANCE].behaviour);
    const Held& held = _active[i];
    if (held.hooksWithoutBody & hook) continue;
    // Started entries always hold a behaviour; a destroyed one is skipped
    // until its entry is cleared.
    if (!held.started || !held.behaviour->IsAlive()) continue;
    Behaviour* b = held.behaviour;
    f(b);
    // A first call of a hook the class lacks marks it; the entry remembers.
    // (The call may have grown the list: the entry is looked up again.)
    if (hook && _active[i].behaviour == b) _active[i].hooksWithoutBody |= b->_hooksWithoutBody & hook;
  }
  --_passDepth;
}

void Lifecycle::RunStarts() {
  // Start may enable further behaviours; they start in this same pass.
  while (!_pendingStarts.empty()) {
    std::vector<Held> batch;
    batch.swap(_pendingStarts);
    for (const Held& held : batch) {
      Behaviour* b = held.Get();
      if (!b) continue;
      b->_pendingStart = false;
      if (b->_started || !b->_isActiveAndEnabled) continue;
      b->_started = true;
      if (b->_updateSlot >= 0 && static_cast<size_t>(b->_updateSlot) < _active.size() &&
          _active[static_cast<size_t>(b->_updateSlot)].behaviour == b)
        _active[static_cast<size_t>(b->_updateSlot)].started = true;
      b->Start();
    }
  }
}

void Lifecycle::RunUpdates() {
  ForEachActive(Behaviour::HOOK_UPDATE, [](Behaviour* b) { b->Update(); });
}

void Lifecycle::RunFixedUpdates() {
  ForEachActive(Behaviour::HOOK_FIXED_UPDATE, [](Behaviour* b) { b->FixedUpdate(); });
}

void Lifecycle::RunLateUpdates() {
  ForEachActive(Behaviour::HOOK_LATE_UPDATE, [](Behaviour* b) { b->LateUpdate(); });
  Compact();
}

void Lifecycle::BroadcastApplicationPause(bool paused) {
  ForEachActive(0, [paused](Behaviour* b) { b->OnApplicationPause(paused); });
}

void Lifecycle::BroadcastApplicationFocus(bool focused) {
  ForEachActive(0, [focused](Behaviour* b) { b->OnApplicationFocus(focused); });
}

void Lifecycle::BroadcastApplicationQuit() {
  ++_passDepth;
  const size_t count = _active.size();
  for (size_t i = 0; i < count; ++i)
    if (Behaviour* b = _active[i].Get()) b->OnApplicationQuit();
  --_passDepth;
}

void Lifecycle::Compact() {
  if (_passDepth > 0 || !_activeHasGaps) return;
  _activeHasGaps = false;
  size_t out = 0;
  for (const Held& held : _active) {
    Behaviour* b = held.Get();
    if (!b) continue;
    b->_updateSlot = static_cast<int>(out);
    _active[out++] = held;
  }
  _active.resize(out);
}

void Lifecycle::ForgetDestroyed() {
  for (std::vector<Held>* list : {&_active, &_pendingStarts})
    for (Held& held : *list)
      if (held.behaviour && !held.handle.IsAlive()) {
        held = {};
        _activeHasGaps = true;
      }
}

size_t Lifecycle::ActiveBehaviourCount() const {
  return static_cast<size_t>(std::count_if(_active.begin(), _active.end(), [](const Held& h) { return h.Get(); }));
}

void Lifecycle::QueueDestroy(Object* object, double atGameTime) {
  if (!IsPresent(object)) return;
  _pendingDestroys.push_back({object->Handle(), atGameTime});
}

void Lifecycle::RunDeferredDestroys(bool includeTimed) {
  const double now = Time::time();
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (const PendingDestroy& p : _pendingDestroys) {
    if (p.atGameTime <= now || !includeTimed)
      due.push_back(p);
    else
      later.push_back(p);
  }
  _pendingDestroys.swap(later);
  for (const PendingDestroy& p : due)
    if (Object* o = p.object.Get()) DestroyNow(o);
  Compact();
  ObjectTable::Get().CollectGarbage();
}

void Lifecycle::DestroyNow(Object* object) {
  if (!IsPresent(object)) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyGameObject(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      if (c->gameObject()) DestroyGameObject(c->gameObject());
      return;
    }
    DestroyComponent(c);
  } else {
    ObjectTable::Get().Release(object);
  }
}

// OnDestroy runs once for an awake behaviour, however its destruction was
// reached (alone, with its object, or both from inside each other's hooks).
void Lifecycle::NotifyDestroyed(Behaviour* b) {
  if (!b->_awoken || b->_destroyNotified) return;
  b->_destroyNotified = true;
  b->OnDestroy();
}

void Lifecycle::DestroyComponent(Component* c) {
  _activeHasGaps = true;  // a released behaviour's entry is left behind
  auto* b = dynamic_cast<Behaviour*>(c);
  if (b) {
    if (b->_destroyed) return;
    b->_destroyed = true;
    Deactivate(b);
    RoutineScheduler::Get().StopAll(b);
    Invoker::Get().CancelAll(b);
    NotifyDestroyed(b);
  }
  if (GameObject* go = c->gameObject()) {
    auto& list = go->_components;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  }
  ObjectTable::Get().Release(c);
}

void Lifecycle::DestroyGameObject(GameObject* go) {
  if (go->_destroying) return;
  go->_destroying = true;
  _activeHasGaps = true;  // released behaviours' entries are left behind
  // Children first, so every OnDestroy still sees its parents.
  DestroyChildren(go);
  const std::vector<Component*> components = go->_components;
  for (Component* c : components) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && IsPresent(b)) {
      b->_destroyed = true;
      Deactivate(b);
      RoutineScheduler::Get().StopAll(b);
      Invoker::Get().CancelAll(b);
    }
  }
  for (Component* c : components) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && IsPresent(b)) NotifyDestroyed(b);
  }
  // A child that arrived during the teardown callbacks goes with its parent.
  DestroyChildren(go);
  Transform* t = go->transform();
  const bool wasRoot = t->parent() == nullptr;
  t->DetachFromParent();
  if (wasRoot && go->_scene) go->_scene->RemoveRoot(go);
  for (Component* c : go->_components) ObjectTable::Get().Release(c);
  go->_components.clear();
  ObjectTable::Get().Release(go);
}

// Walks the live child list rather than a copy: callbacks of one child may
// destroy, move or add others.
void Lifecycle::DestroyChildren(GameObject* go) {
  for (;;) {
    GameObject* next = nullptr;
    for (Transform* child : go->transform()->children()) {
      GameObject* childObject = IsPresent(child) ? child->gameObject() : nullptr;
      if (childObject && !childObject->_destroying) {
        next = childObject;
        break;
      }
    }
    if (!next) return;
    DestroyGameObject(next);
  }
}

void Lifecycle::Reset() {
  _active.clear();
  _activeHasGaps = false;
  _passDepth = 0;
  _pendingStarts.clear();
  _pendingDestroys.clear();
}

}  // namespace engine
