#pragma once

#include "engine/core/Event.h"

namespace VeltoEngine {

// An event with two subscriber lists: persistent subscribers, and one-shot
// subscribers dropped after the next raise. AutoEvent<> takes no arguments;
// AutoEvent<T1> to AutoEvent<T1, T2, T3, T4> take one to four.
template <typename... Args>
class AutoEvent {
  static_assert(sizeof...(Args) <= 4, "an auto event carries at most four arguments");

 public:
  AutoEvent() = default;

  engine::Event<Args...>& _pOnEvent() { return _onEvent; }
  engine::Event<Args...>& _pOnNextEvent() { return _onNextEvent; }

  // Persistent subscribers first; then the one-shot list is taken and cleared
  // before its subscribers run. A one-shot subscriber added by a persistent
  // one runs in this raise; one added by a one-shot subscriber waits.
  void OnEvent(Args... args) {
    _onEvent.Raise(args...);
    _onNextEvent.RaiseOnce(args...);
  }

 private:
  engine::Event<Args...> _onEvent;
  engine::Event<Args...> _onNextEvent;
};

}  // namespace VeltoEngine
