#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

template <typename Signature>
class OwnedFunction;

// A function slot whose callable belongs to the engine object that set it:
// when that object is destroyed the slot empties and the callable's
// captures are destroyed with it, so no installer has to clear the slot by
// hand. A callable set without an owner (a built-in default) stays until it
// is replaced. Copies share the callable.
template <typename R, typename... Args>
class OwnedFunction<R(Args...)> {
 public:
  OwnedFunction() = default;
  // An ownerless callable, for defaults; a null function leaves it empty.
  OwnedFunction(R (*function)(Args...))  // NOLINT(google-explicit-constructor)
  {
    if (function) _held = Held::Make(function);
  }

  // Holds `callable` until `owner` is destroyed or the slot is set again.
  // Refused (the slot left as it was) when the owner is absent.
  template <typename F>
  bool Set(const Object* owner, F&& callable) {
    if (!IsPresent(owner)) return false;
    std::shared_ptr<Held> held = Held::Make(std::forward<F>(callable));
    owner->BindToLife(held);
    _held = std::move(held);
    return true;
  }
  void Reset() { _held.reset(); }

  explicit operator bool() const { return _held && _held->call; }

  // Throws std::bad_function_call when empty, as a std::function does. The
  // callable is held for the call: its owner may be destroyed inside it.
  R operator()(Args... args) const {
    const std::shared_ptr<const Function> call = _held ? _held->call : nullptr;
    if (!call) throw std::bad_function_call();
    return (*call)(std::forward<Args>(args)...);
  }

 private:
  using Function = std::function<R(Args...)>;

  struct Held final : detail::OwnedLink {
    std::shared_ptr<const Function> call;

    template <typename F>
    static std::shared_ptr<Held> Make(F&& callable) {
      auto held = std::make_shared<Held>();
      held->call = std::make_shared<const Function>(std::forward<F>(callable));
      return held;
    }
    void Drop() override { call.reset(); }
  };

  std::shared_ptr<Held> _held;
};

}  // namespace engine
