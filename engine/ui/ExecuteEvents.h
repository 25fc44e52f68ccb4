#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui::ExecuteEvents {

namespace detail {
template <typename Handler>
Handler* AsLiveHandler(Component* c) {
  if (!c->IsAlive()) return nullptr;
  auto* h = dynamic_cast<Handler*>(c);
  if (!h) return nullptr;
  if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) return nullptr;
  return h;
}
}  // namespace detail

// Whether some enabled component of the object handles the event.
template <typename Handler>
bool CanHandle(const GameObject* target) {
  if (!IsPresent(target)) return false;
  for (Component* c : target->components())
    if (detail::AsLiveHandler<Handler>(c)) return true;
  return false;
}

// Runs `call(handler)` on every enabled handler of the object, in component
// order; true when at least one ran. Components removed during the calls
// are skipped.
template <typename Handler, typename Call>
bool Execute(GameObject* target, Call&& call) {
  if (!IsPresent(target)) return false;
  std::vector<ObjectHandle> handles;
  for (Component* c : target->components()) handles.push_back(c->Handle());
  bool any = false;
  for (const ObjectHandle& h : handles) {
    auto* c = static_cast<Component*>(h.Get());
    if (!c) continue;
    if (Handler* handler = detail::AsLiveHandler<Handler>(c)) {
      call(*handler);
      any = true;
    }
  }
  return any;
}

// The object itself or its nearest ancestor that handles the event.
template <typename Handler>
GameObject* GetEventHandler(GameObject* root) {
  for (GameObject* go = IsPresent(root) ? root : nullptr; go;) {
    if (CanHandle<Handler>(go)) return go;
    Transform* parent = go->transform()->parent();
    go = parent ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

// Runs the event on the first object, from `root` upwards, that handles
// it; that object, or nullptr when none did.
template <typename Handler, typename Call>
GameObject* ExecuteHierarchy(GameObject* root, Call&& call) {
  GameObject* target = GetEventHandler<Handler>(root);
  if (!target) return nullptr;
  Execute<Handler>(target, call);
  return target;
}

}  // namespace engine::ui::ExecuteEvents
