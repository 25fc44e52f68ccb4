#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;

// Delayed and repeating calls of registered methods by name, timed in game time.
class Invoker {
 public:
  static Invoker& Get();

  void Schedule(Behaviour* target, const std::string& method, double delay, double rate);
  void Cancel(const Behaviour* target, const std::string& method);
  void CancelAll(const Behaviour* target);
  bool IsScheduled(const Behaviour* target, const std::string& method) const;
  bool IsScheduled(const Behaviour* target) const;
  // Runs every call that is due; called once per frame.
  void Tick();
  void Reset() { _calls.clear(); }

 private:
  struct Call {
    ObjectHandle target;
    std::string method;
    double dueTime;
    double rate;
    bool cancelled = false;
  };
  std::vector<Call> _calls;
};

}  // namespace engine
