#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// One argument of a recorded SDK call. Absent optional arguments are
// recorded as std::monostate so positions stay fixed.
using SdkValue = std::variant<std::monostate, bool, int32_t, float, double, std::string, std::vector<std::string>,
                              std::map<std::string, std::string>>;

// One call made to an outside SDK stand-in, with the frame it was made in and
// the user's consent as the harness reported it at that moment.
struct SdkCall {
  std::string kind;           // the SDK method, e.g. "NewCustomEvent"
  std::string name;           // the event name, key or query the call is about; empty when it has none
  std::vector<SdkValue> args; // the remaining arguments, in call order
  uint64_t frame = 0;         // Time::frameCount() when the call was made
  bool consentGiven = false;  // the consent stamp at call time
};

// The ordered record of calls that an SDK stand-in keeps in place of sending
// anything off the machine.
class SdkCallLog {
 public:
  void Record(std::string kind, std::string name, std::vector<SdkValue> args = {});

  const std::vector<SdkCall>& calls() const { return _calls; }
  // The recorded calls of one kind, in order.
  std::vector<SdkCall> CallsOf(const std::string& kind) const;
  void Clear() { _calls.clear(); }

  // Whoever owns the user's consent mirrors it here so that tests can check
  // which calls were made with and without it. Starts as not given.
  void SetConsentGiven(bool given) { _consentGiven = given; }
  bool consentGiven() const { return _consentGiven; }

 private:
  std::vector<SdkCall> _calls;
  bool _consentGiven = false;
};

}  // namespace engine
