/*
 * Posts each event as a form to the analytics server. CustomEvent checks consent and then the
 * host, fills the form with app, device and user fields plus the event data as JSON, has it
 * encrypted, and passes the request to SendRequest, which sends it directly or queues it. The host
 * comes from a shared setting with a build variable as fallback. Events that cannot be sent are
 * logged and dropped, not kept for later.
 */
#include "services/analytics/AnalyticsSystem_Internal.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/device/SystemInfo.h"
#include "foundation/build/QuillBuildInfo.h"
#include "services/identity/UserTrackingFacade.h"
#include "services/net/FormDataEncryption.h"
#include "services/net/GlobalDownloadQueue.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Analytics::AnalyticsSystem_Internal) {}

namespace VeltoEngine {

// The enum's number is the index into NAMES, so both must keep the same order: ANDROID = 2 picks
// the third entry. Numbers outside the table give "NULL"; a negative one turns into a huge size_t
// and fails the same test.
const char* ToString(ETargetPlatform platform) {
  static constexpr const char* NAMES[] = {"NULL", "STANDALONE", "ANDROID", "IOS",   "WEBPLAYER",
                                          "WEBGL", "WSA",        "TVOS",    "SWITCH"};
  const auto index = static_cast<size_t>(platform);
  return index < std::size(NAMES) ? NAMES[index] : "NULL";
}

}  // namespace VeltoEngine

namespace VeltoEngine::Analytics {

namespace {

struct State {
  std::string host;
};

State& S() {
  static State state;
  return state;
}

std::string Tag(const std::string& message) { return std::string(AnalyticsSystem_Internal::LOG_TAG) + message; }

// A float as the shortest decimal that reads back as the same float, so
// 0.1f is written 0.1 rather than as its widened double.
double FloatAsWritten(float f) {
  char text[32];
  // to_chars writes no terminating zero, so result.ptr marks where the text ends for the parse
  // below.
  const auto result = std::to_chars(text, text + sizeof text, f);
  // The plain widened value stands if the parse should fail, as from_chars then leaves `d`
  // unchanged.
  double d = f;
  std::from_chars(text, result.ptr, d);
  return d;
}

}  // namespace

ENGINE_STATIC_RESET("AnalyticsSystem_Internal", [] { AnalyticsSystem_Internal::ResetForTests(); });

void AnalyticsSystem_Internal::ResetForTests() { S() = State{}; }

void AnalyticsSystem_Internal::SetEndpointHost(std::string host) { S().host = std::move(host); }

std::string AnalyticsSystem_Internal::Endpoint() {
  // A host set at run time wins over the build variable. When both are empty the returned URL is
  // empty too, which CustomEvent takes as the sign not to send.
  const std::string host = S().host.empty() ? QuillBuildInfo::GetVar(HOST_BUILD_VAR, "") : S().host;
  if (host.empty()) return {};
  return "https://" + host + ENDPOINT_PATH;
}

std::string AnalyticsSystem_Internal::ParamsJson(const AnalyticsData& eventData) {
  // The ordered type keeps the pairs in the order they are visited, where the default JSON object
  // would sort them by key. Starting from object() makes empty data come out as {} rather than
  // null.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [key, value] : eventData) {
    if (std::holds_alternative<std::monostate>(value)) {
      engine::Log::Error(Tag("BuildFormData: Failed to convert value to JsonData: "));
      continue;
    }
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Only floats need the detour: 0.1f would otherwise be written as 0.10000000149011612.
          // The other types are stored as they are, and null has already been skipped above.
          if constexpr (std::is_same_v<T, float>)
            params[key] = FloatAsWritten(v);
          else if constexpr (!std::is_same_v<T, std::monostate>)
            params[key] = v;
        },
        value);
  }
  return params.dump();
}

void AnalyticsSystem_Internal::BuildFormData(FormData& formData, const std::string& eventID,
                                             const AnalyticsData& eventData) {
  // Entries left by an earlier use of the list must not end up in this event's form.
  formData.clear();
  formData.emplace_back("command", "saveAnalytics", true);
  formData.emplace_back("projectID", QuillBuildInfo::_pProjectCode(), true);
  formData.emplace_back("platform", ToString(TargetPlatform::CURRENT), true);
  formData.emplace_back("profile", QuillBuildInfo::_pBuildId(), true);
  formData.emplace_back("appVersion", QuillBuildInfo::_pBundleVersion(), true);
  formData.emplace_back("deviceID", engine::SystemInfo::deviceUniqueIdentifier(), true);
  formData.emplace_back("userID", UserTrackingFacade::_pUserID(), true);
  formData.emplace_back("eventID", eventID, true);
  formData.emplace_back("params", ParamsJson(eventData), true);
  // Has to come last, since a field appended after this step would not be covered by it.
  FormDataEncryption::EncryptImmediate(formData, std::nullopt, std::string("x"));
}

// Returns true on each path, also when the event is dropped for lack of consent or host, so the
// result is no proof of sending.
bool AnalyticsSystem_Internal::CustomEvent(const std::string& eventId, const AnalyticsData& eventData) {
  // The post carries the device and user ids: it goes out only with the
  // user's consent.
  if (!UserTrackingFacade::_pIsUserConsentGiven()) {
    engine::Log::Warning(Tag("CustomEvent: No user consent, not sent: " + eventId));
    return true;
  }
  const std::string url = Endpoint();
  if (url.empty()) {
    engine::Log::Error(Tag("CustomEvent: No analytics server host is set, not sent: " + eventId));
    return true;
  }
  auto request = std::make_shared<DownloadRequest_RemoteOnly>();
  BuildFormData(request->formData, eventId, eventData);
  request->requestUrl(url);
  request->doDebug = false;
  SendRequest(request, false);
  return true;
}

void AnalyticsSystem_Internal::SendRequest(const std::shared_ptr<DownloadRequest>& request, bool now) {
  // Outside play the queue is not consulted at all, so `now` has no effect there.
  if (!engine::Application::isPlaying()) {
    request->Send();
    return;
  }
  GlobalDownloadQueue* queue = GlobalDownloadQueue::_pInstance();
  // The request is dropped here and the caller is not told; the log line is the only trace.
  if (!queue) {
    engine::Log::Error(Tag("SendRequest: No download queue, not sent: " + request->requestUrl()));
    return;
  }
  if (now)
    queue->DownloadNow(request, DOWNLOAD_QUEUE_GROUP_ID);
  else
    queue->Download(request, DOWNLOAD_QUEUE_GROUP_ID);
}

}  // namespace VeltoEngine::Analytics
