#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/core/Event.h"

namespace VeltoEngine {

// A static event of a self-making component: subscribing to it first brings
// the owner's component into being (Owner::EnsureInstance), so a subscriber
// never waits on an object nobody made. Only the owner raises it.
template <typename Owner>
class InstanceEnsuringEvent {
 public:
  using Handler = engine::Delegate<void()>;

  void Add(const Handler& handler) {
    Owner::EnsureInstance();
    _event.Add(handler);
  }
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Handler>>>
  engine::EventToken Add(F&& callable) {
    Owner::EnsureInstance();
    return _event.Add(std::forward<F>(callable));
  }
  // Bound to the life of `owner`, as engine::Event's owner form.
  template <typename F>
  engine::EventToken Add(const engine::Object* owner, F&& callable) {
    Owner::EnsureInstance();
    return _event.Add(owner, std::forward<F>(callable));
  }
  bool Remove(const Handler& handler) { return _event.Remove(handler); }
  bool Remove(engine::EventToken token) { return _event.Remove(token); }
  size_t Count() const { return _event.Count(); }

 private:
  friend Owner;
  engine::Event<> _event;
};

}  // namespace VeltoEngine
