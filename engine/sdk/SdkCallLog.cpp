/*
 * Stamps each call with the current frame and consent flag as it is appended, so a later consent
 * change leaves earlier entries as they were.
 */
#include "engine/sdk/SdkCallLog.h"

#include "engine/core/Time.h"

namespace engine {

void SdkCallLog::Record(std::string kind, std::string name, std::vector<SdkValue> args) {
  _calls.push_back({std::move(kind), std::move(name), std::move(args), Time::frameCount(), _consentGiven});
}

std::vector<SdkCall> SdkCallLog::CallsOf(const std::string& kind) const {
  std::vector<SdkCall> out;
  for (const SdkCall& call : _calls)
    if (call.kind == kind) out.push_back(call);
  return out;
}

}  // namespace engine
