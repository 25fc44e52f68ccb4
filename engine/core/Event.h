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

template <typename... Args>
class Event;

// A comparable callable: a member function bound to an object, a free
// function, or a lambda identified by a token. A member delegate bound to an
// engine object reads as dead once that object is destroyed. Copies share
// one callable; an event drops its own copy's hold on it, so a dropped
// handler loses its captures even while a raise in progress still lists it.
template <typename R, typename... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  // A free function; equal to any other delegate of the same function.
  Delegate(R (*function)(Args...))  // NOLINT(google-explicit-constructor)
      : _call(function ? std::make_shared<const Function>(function) : nullptr),
        _key(reinterpret_cast<const void*>(function)) {}

  // A member function bound to an object, compared by object and function.
  // Added to an event, it ends with the object when that is an engine object.
  template <auto Method, typename C>
  static Delegate Bind(C* object) {
    Delegate d;
    d._call = std::make_shared<const Function>(
        [object](Args... args) -> R { return (object->*Method)(std::forward<Args>(args)...); });
    d._object = object;
    d._key = reinterpret_cast<const void*>(&Delegate::KeyOf<Method>);
    if constexpr (std::is_base_of_v<Object, C>) d._presence = ObjectHandle::Of(object);
    return d;
  }

  // Any callable; it gets a fresh token and equals only its own copies.
  template <typename F>
  static Delegate FromCallable(F&& callable) {
    Delegate d;
    d._call = std::make_shared<const Function>(std::forward<F>(callable));
    d._token = detail::NextDelegateToken();
    return d;
  }

  // The callable's owner: added to an event, the handler is dropped when
  // `owner` is destroyed, and skipped should it ever be listed past that.
  Delegate& GuardedBy(const Object* owner) {
    _presence = ObjectHandle::Of(owner);
    return *this;
  }

  R operator()(Args... args) const { return (*_call)(std::forward<Args>(args)...); }

  explicit operator bool() const { return _call && *_call; }
  bool IsAlive() const { return _call && (!_presence.IsSet() || _presence.IsAlive()); }
  EventToken Token() const { return EventToken{_token}; }
  // The owner the delegate is bound to or guarded by; unset when it has none.
  ObjectHandle Owner() const { return _presence; }

  bool operator==(const Delegate& other) const {
    return _object == other._object && _key == other._key && _token == other._token;
  }

 private:
  template <typename...>
  friend class Event;
  using Function = std::function<R(Args...)>;

  template <auto Method>
  static void KeyOf() {}

  // The callable, held for the length of one call: dropping the handler
  // inside its own call leaves the running callable intact until it returns.
  std::shared_ptr<const Function> LiveCallable() const { return IsAlive() ? _call : nullptr; }
  void ReleaseCallable() { _call.reset(); }

  std::shared_ptr<const Function> _call;
  const void* _object = nullptr;
  const void* _key = nullptr;
  uint64_t _token = 0;
  ObjectHandle _presence;
};

// A handler's hold on its event, kept by whoever the handler serves: the
// handler is dropped, its captures destroyed, when the Subscription is
// destroyed or reset. Meant as a member of the class whose `this` the
// handler captures; an engine object passes itself as the owner instead.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::weak_ptr<detail::OwnedLink> link) : _link(std::move(link)) {}
  Subscription(Subscription&& other) noexcept : _link(std::move(other._link)) { other._link.reset(); }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      _link = std::move(other._link);
      other._link.reset();
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Drops the handler now; a no-op once it or its event is gone.
  void Reset() {
    std::weak_ptr<detail::OwnedLink> link = std::move(_link);
    _link.reset();
    if (std::shared_ptr<detail::OwnedLink> held = link.lock()) held->Drop();
  }
  // The handler is still listed by its event.
  bool IsActive() const { return !_link.expired(); }
  explicit operator bool() const { return IsActive(); }

 private:
  std::weak_ptr<detail::OwnedLink> _link;
};

// A multicast event. Handlers run in the order added; a handler added twice
// runs twice; Remove takes away the occurrence added last; a raise runs over
// the list as it stood when the raise began; dead member handlers are skipped.
// A handler with an owner (an engine object) is dropped the moment the owner
// is destroyed, captures included; the event may go before its owners, and a
// handler may destroy its owner, other owners or the event itself.
template <typename... Args>
class Event {
 public:
  using Handler = Delegate<void(Args...)>;

  Event() = default;
  // One event, one list: owners and subscriptions point at this list, so an
  // event is moved, never copied.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  // A handler bound to an engine object (Bind, GuardedBy) ends with it; one
  // whose owner is already destroyed is refused.
  void Add(const Handler& handler) { Insert(handler); }

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Handler> &&
                                                   std::is_invocable_v<F&, Args...>>>
  EventToken Add(F&& callable) {
    Handler h = Handler::FromCallable(std::forward<F>(callable));
    Insert(h);
    return h.Token();
  }

  // A callable bound to the life of `owner`: dropped from the list, its
  // captures destroyed, when the owner is destroyed. Refused when the owner
  // is absent.
  template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
  EventToken Add(const Object* owner, F&& callable) {
    if (!IsPresent(owner)) return {};
    Handler h = Handler::FromCallable(std::forward<F>(callable));
    h.GuardedBy(owner);
    Insert(h);
    return h.Token();
  }

  template <auto Method, typename C>
  void Add(C* object) {
    Add(Handler::template Bind<Method>(object));
  }

  // A callable that lasts as long as the returned Subscription.
  template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
  [[nodiscard]] Subscription Subscribe(F&& callable) {
    return Subscription(Insert(Handler::FromCallable(std::forward<F>(callable))));
  }

  bool Remove(const Handler& handler) {
    return EraseLast([&](const Handler& h) { return h == handler; });
  }

  bool Remove(EventToken token) {
    if (!token) return false;
    return EraseLast([&](const Handler& h) { return h.Token() == token; });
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
    if (!_shared) return;
    // Held locally: a handler may destroy this event.
    const std::shared_ptr<Shared> shared = _shared;
    const std::shared_ptr<const List> snapshot = shared->list;
    if (!snapshot || snapshot->empty()) return;
    bool sawDead = false;
    for (const std::shared_ptr<Entry>& entry : *snapshot) {
      if (const auto call = entry->handler.LiveCallable()) (*call)(args...);
      else sawDead = true;
    }
    if (sawDead) shared->DropDead();
  }

  // One-shot raise: the list is taken and cleared before its handlers run.
  void RaiseOnce(Args... args) {
    if (!_shared || !_shared->list || _shared->list->empty()) return;
    const std::shared_ptr<const List> taken = std::move(_shared->list);
    _shared->list.reset();
    for (const std::shared_ptr<Entry>& entry : *taken)
      if (const auto call = entry->handler.LiveCallable()) (*call)(args...);
  }

  void Clear() {
    if (_shared) _shared->list.reset();
  }
  bool Empty() const { return Count() == 0; }
  size_t Count() const { return _shared && _shared->list ? _shared->list->size() : 0; }
  bool Contains(const Handler& handler) const {
    if (!_shared || !_shared->list) return false;
    for (const std::shared_ptr<Entry>& entry : *_shared->list)
      if (entry->handler == handler) return true;
    return false;
  }

 private:
  struct Shared;

  // One listed handler; owners and subscriptions hold it weakly.
  struct Entry final : detail::OwnedLink {
    Handler handler;
    std::weak_ptr<Shared> home;

    void Drop() override {
      // The captures go now, or when a call of this handler in progress
      // returns; then the entry leaves the list, if the event still exists.
      handler.ReleaseCallable();
      if (const std::shared_ptr<Shared> shared = home.lock()) shared->Erase(this);
    }
  };
  using List = std::vector<std::shared_ptr<Entry>>;

  // The list, shared with the raises in progress and known to the entries.
  struct Shared {
    std::shared_ptr<const List> list;

    // Copy on write: a raise in progress keeps the list it started with.
    List& Mutable() {
      if (!list) {
        list = std::make_shared<List>();
      } else if (list.use_count() > 1) {
        list = std::make_shared<List>(*list);
      }
      return const_cast<List&>(*list);
    }

    void Erase(const Entry* entry) {
      if (!list) return;
      const auto at = std::find_if(list->begin(), list->end(),
                                   [entry](const std::shared_ptr<Entry>& e) { return e.get() == entry; });
      if (at == list->end()) return;
      const auto index = at - list->begin();
      List& mutableList = Mutable();
      // Taken out before it is destroyed: its captures' destructors may
      // change this list again.
      std::shared_ptr<Entry> leaving = std::move(mutableList[static_cast<size_t>(index)]);
      mutableList.erase(mutableList.begin() + index);
    }

    // Handlers whose object or owner is destroyed are taken out of the list.
    void DropDead() {
      if (!list) return;
      const auto alive = [](const std::shared_ptr<Entry>& e) { return e->handler.IsAlive(); };
      if (std::all_of(list->begin(), list->end(), alive)) return;
      auto kept = std::make_shared<List>();
      std::copy_if(list->begin(), list->end(), std::back_inserter(*kept), alive);
      std::shared_ptr<const List> leaving = std::move(list);
      list = std::move(kept);
    }
  };

  // Lists the handler and ties it to its owner's life; returns its link.
  std::weak_ptr<detail::OwnedLink> Insert(const Handler& handler) {
    if (!handler) return {};
    Object* owner = nullptr;
    if (handler.Owner().IsSet()) {
      owner = handler.Owner().Get();
      if (!owner) return {};  // already destroyed: it would never run
    }
    if (!_shared) _shared = std::make_shared<Shared>();
    auto entry = std::make_shared<Entry>();
    entry->handler = handler;
    entry->home = _shared;
    _shared->Mutable().push_back(entry);
    if (owner) owner->BindToLife(entry);
    return entry;
  }

  template <typename Match>
  bool EraseLast(Match&& match) {
    if (!_shared || !_shared->list) return false;
    const std::shared_ptr<Shared> shared = _shared;  // a destroyed capture may end this event
    const List& list = *shared->list;
    for (size_t i = list.size(); i-- > 0;) {
      if (match(list[i]->handler)) {
        shared->Erase(list[i].get());
        return true;
      }
    }
    return false;
  }

  // Made on the first Add; moved with the event.
  std::shared_ptr<Shared> _shared;
};

}  // namespace engine
