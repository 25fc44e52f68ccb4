#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// Identifies a handler added as a lambda, so that it can be removed again.
struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const EventToken&) const = default;
};

namespace detail {
uint64_t NextDelegateToken();
}

template <typename Signature>
class Delegate;

// A comparable callable: a member function bound to an object, a free
// function, or a lambda identified by a token. A member delegate bound to an
// engine object reads as dead once that object is destroyed.
template <typename R, typename... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  // A free function; equal to any other delegate of the same function.
  Delegate(R (*function)(Args...))  // NOLINT(google-explicit-constructor)
      : _call(function), _key(reinterpret_cast<const void*>(function)) {}

  // A member function bound to an object, compared by object and function.
  template <auto Method, typename C>
  static Delegate Bind(C* object) {
    Delegate d;
    d._call = [object](Args... args) -> R { return (object->*Method)(std::forward<Args>(args)...); };
    d._object = object;
    d._key = reinterpret_cast<const void*>(&Delegate::KeyOf<Method>);
    if constexpr (std::is_base_of_v<Object, C>) d._presence = ObjectHandle::Of(object);
    return d;
  }

  // Any callable; it gets a fresh token and equals only its own copies.
  template <typename F>
  static Delegate FromCallable(F&& callable) {
    Delegate d;
    d._call = std::forward<F>(callable);
    d._token = detail::NextDelegateToken();
    return d;
  }

  // The callable's presence guard: it is skipped once `owner` is destroyed.
  Delegate& GuardedBy(const Object* owner) {
    _presence = ObjectHandle::Of(owner);
    return *this;
  }

  R operator()(Args... args) const { return _call(std::forward<Args>(args)...); }

  explicit operator bool() const { return static_cast<bool>(_call); }
  bool IsAlive() const { return _call && (!_presence.IsSet() || _presence.IsAlive()); }
  EventToken Token() const { return EventToken{_token}; }

  bool operator==(const Delegate& other) const {
    return _object == other._object && _key == other._key && _token == other._token;
  }

 private:
  template <auto Method>
  static void KeyOf() {}

  std::function<R(Args...)> _call;
  const void* _object = nullptr;
  const void* _key = nullptr;
  uint64_t _token = 0;
  ObjectHandle _presence;
};

// A multicast event. Handlers run in the order added; a handler added twice
// runs twice; Remove takes away the occurrence added last; a raise runs over
// the list as it stood when the raise began; dead member handlers are skipped.
template <typename... Args>
class Event {
 public:
  using Handler = Delegate<void(Args...)>;

  void Add(const Handler& handler) {
    if (!handler) return;
    Mutable().push_back(handler);
  }

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Handler> &&
                                                   std::is_invocable_v<F&, Args...>>>
  EventToken Add(F&& callable) {
    Handler h = Handler::FromCallable(std::forward<F>(callable));
    Mutable().push_back(h);
    return h.Token();
  }

  // A callable bound to the life of `owner`: skipped, and dropped from the
  // list, once the owner is destroyed (so its captures go too). Refused when
  // the owner is absent.
  template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
  EventToken Add(const Object* owner, F&& callable) {
    if (!IsPresent(owner)) return {};
    Handler h = Handler::FromCallable(std::forward<F>(callable));
    h.GuardedBy(owner);
    Mutable().push_back(h);
    return h.Token();
  }

  template <auto Method, typename C>
  void Add(C* object) {
    Add(Handler::template Bind<Method>(object));
  }

  bool Remove(const Handler& handler) {
    if (!_handlers) return false;
    for (size_t i = _handlers->size(); i-- > 0;) {
      if ((*_handlers)[i] == handler) {
        auto& list = Mutable();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }

  bool Remove(EventToken token) {
    if (!_handlers || !token) return false;
    for (size_t i = _handlers->size(); i-- > 0;) {
      if ((*_handlers)[i].Token() == token) {
        auto& list = Mutable();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }

  template <auto Method, typename C>
  bool Remove(C* object) {
    return Remove(Handler::template Bind<Method>(object));
  }

  Event& operator+=(const Handler& handler) {
    Add(handler);
    return *this;
  }
  Event& operator-=(const Handler& handler) {
    Remove(handler);
    return *this;
  }

  // Calls every handler over the list as it stands now.
  void Raise(Args... args) const {
    if (!_handlers || _handlers->empty()) return;
    std::shared_ptr<const std::vector<Handler>> snapshot = _handlers;
    bool sawDead = false;
    for (const Handler& h : *snapshot) {
      if (h.IsAlive()) h(args...);
      else sawDead = true;
    }
    if (sawDead) DropDead();
  }

  // One-shot raise: the list is taken and cleared before its handlers run.
  void RaiseOnce(Args... args) {
    if (!_handlers || _handlers->empty()) return;
    std::shared_ptr<const std::vector<Handler>> taken = std::move(_handlers);
    _handlers.reset();
    for (const Handler& h : *taken)
      if (h.IsAlive()) h(args...);
  }

  void Clear() { _handlers.reset(); }
  bool Empty() const { return !_handlers || _handlers->empty(); }
  size_t Count() const { return _handlers ? _handlers->size() : 0; }
  bool Contains(const Handler& handler) const {
    if (!_handlers) return false;
    for (const Handler& h : *_handlers)
      if (h == handler) return true;
    return false;
  }

 private:
  // Handlers whose object or owner is destroyed are taken out of the list.
  void DropDead() const {
    if (!_handlers) return;
    const auto alive = [](const Handler& h) { return h.IsAlive(); };
    if (std::all_of(_handlers->begin(), _handlers->end(), alive)) return;
    auto kept = std::make_shared<std::vector<Handler>>();
    std::copy_if(_handlers->begin(), _handlers->end(), std::back_inserter(*kept), alive);
    _handlers = std::move(kept);
  }

  // Copy on write: a raise in progress keeps the list it started with.
  std::vector<Handler>& Mutable() {
    if (!_handlers) {
      _handlers = std::make_shared<std::vector<Handler>>();
    } else if (_handlers.use_count() > 1) {
      _handlers = std::make_shared<std::vector<Handler>>(*_handlers);
    }
    return const_cast<std::vector<Handler>&>(*_handlers);
  }

  // Mutable: a raise drops dead handlers from the list it does not change.
  mutable std::shared_ptr<const std::vector<Handler>> _handlers;
};

}  // namespace engine
