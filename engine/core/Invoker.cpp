/*
 * Keeps a list of method calls by name and runs those whose game time has come. Schedule adds
 * entries, the Cancel methods only mark them, and Tick runs the due ones and then erases what is
 * marked. Targets are held by handle, so a call to a destroyed behaviour is dropped.
 */
#include "engine/core/Invoker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

Invoker& Invoker::Get() {
  static Invoker invoker;
  return invoker;
}

void Invoker::Schedule(Behaviour* target, const std::string& method, double delay, double rate) {
  if (!IsPresent(target)) return;
  if (!std::isfinite(delay)) delay = 0;
  if (!std::isfinite(rate) || rate < 0) rate = 0;
  const TypeInfo* type = target->GetTypeInfo();
  if (!type || !type->FindMethod(method)) {
    Log::Warning("[Invoker] Invoke: method '" + method + "' is not registered for '" + target->GetName() + "'");
    return;
  }
  _calls.push_back({target->Handle(), method, Time::time() + std::max(0.0, delay), rate});
}

// Marks rather than erases, because a method run by Tick may cancel calls while Tick is still
// indexing the list.
void Invoker::Cancel(const Behaviour* target, const std::string& method) {
  const ObjectHandle h = ObjectHandle::Of(target);
  for (Call& c : _calls)
    if (c.target == h && c.method == method) c.cancelled = true;
}

void Invoker::CancelAll(const Behaviour* target) {
  const ObjectHandle h = ObjectHandle::Of(target);
  for (Call& c : _calls)
    if (c.target == h) c.cancelled = true;
}

bool Invoker::IsScheduled(const Behaviour* target, const std::string& method) const {
  const ObjectHandle h = ObjectHandle::Of(target);
  return std::any_of(_calls.begin(), _calls.end(),
                     [&](const Call& c) { return !c.cancelled && c.target == h && c.method == method; });
}

bool Invoker::IsScheduled(const Behaviour* target) const {
  const ObjectHandle h = ObjectHandle::Of(target);
  return std::any_of(_calls.begin(), _calls.end(), [&](const Call& c) { return !c.cancelled && c.target == h; });
}

void Invoker::Tick() {
  const double now = Time::time();
  // Calls scheduled during this pass lie beyond count and wait for the next Tick, even with no
  // delay.
  const size_t count = _calls.size();
  for (size_t i = 0; i < count; ++i) {
    // Index access: a call may schedule more calls and grow the list.
    if (_calls[i].cancelled || _calls[i].dueTime > now) continue;
    auto* target = static_cast<Behaviour*>(_calls[i].target.Get());
    if (!target) {
      _calls[i].cancelled = true;
      continue;
    }
    // A copy, since the invoked method may grow the list and move its strings.
    const std::string method = _calls[i].method;
    if (_calls[i].rate > 0) {
      // The next time is set before the call, so the method can still cancel its own repeat. Due
      // at 1.0 with rate 0.5, a Tick at 1.2 gives 1.5; a Tick at 3.0 gives 3.0.
      _calls[i].dueTime += _calls[i].rate;
      if (_calls[i].dueTime < now) _calls[i].dueTime = now;  // no burst after a long frame
    } else {
      // Closed before it runs: inside its own method IsScheduled no longer counts this entry, and
      // a new Schedule adds a separate one.
      _calls[i].cancelled = true;
    }
    if (const MethodInfo* m = target->GetTypeInfo()->FindMethod(method)) m->invoke(target);
  }
  _calls.erase(std::remove_if(_calls.begin(), _calls.end(), [](const Call& c) { return c.cancelled; }),
               _calls.end());
}

}  // namespace engine
