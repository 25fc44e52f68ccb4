#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "services/analytics/IAnalyticsSystem.h"
#include "services/net/DownloadRequest.h"
#include "services/net/FormDataEntry.h"

namespace VeltoEngine {

// The platform a build is made for.
enum class ETargetPlatform {
  NULL_ = 0, STANDALONE = 1, ANDROID = 2, IOS = 3, WEBPLAYER = 4, WEBGL = 5, WSA = 6, TVOS = 7, SWITCH = 8
};
const char* ToString(ETargetPlatform platform);

struct TargetPlatform {
  static constexpr ETargetPlatform CURRENT = ETargetPlatform::ANDROID;
};

}  // namespace VeltoEngine

namespace VeltoEngine::Analytics {

// The back-end of the maker's own analytics server: each event becomes one
// HTTPS form post whose only field "x" holds the scrambled query text of the
// event's nine fields. It does not want to be active, so the facade never
// sends it events; a direct call posts all the same.
class AnalyticsSystem_Internal final : public engine::Behaviour, public IAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_Internal, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_Internal] ";
  static constexpr const char* DOWNLOAD_QUEUE_GROUP_ID = "AnalyticsSystem_Internal";
  static constexpr const char* ENDPOINT_PATH = "/api/actions.php";
  // The build variable that names the server's host (and port, if any).
  static constexpr const char* HOST_BUILD_VAR = "internalAnalyticsHost";

  std::string _pSystemID() const override { return "Internal"; }
  bool _pWantActive() const override { return false; }
  EGlobalDataHandling _pGlobalDataHandling() const override { return EGlobalDataHandling::NONE; }
  bool Initialise(std::optional<bool>, std::function<void()> onComplete) override {
    if (onComplete) onComplete();
    return true;
  }
  void SetUserConsent(std::optional<bool>) override {}
  void SetGlobalData(const std::string&, const AnalyticsValue&) override {}
  void SetAllGlobalData(const AnalyticsData&) override {}
  bool CustomEvent(const std::string& eventId, const AnalyticsData& eventData) override;

  void BuildFormData(FormData& formData, const std::string& eventID, const AnalyticsData& eventData);
  // The compact JSON text of an event's data; unconvertible pairs are logged
  // and left out.
  static std::string ParamsJson(const AnalyticsData& eventData);

  // The post's URL: https://<host>/api/actions.php, the host from the
  // setting (or the build variable when the setting is empty).
  static std::string Endpoint();
  static void SetEndpointHost(std::string host);

  // Starts the request's download directly outside the play loop; else
  // queues it on the global download queue under DOWNLOAD_QUEUE_GROUP_ID,
  // ahead of the others when `now` is set.
  static void SendRequest(const std::shared_ptr<DownloadRequest>& request, bool now);

  static void ResetForTests();
};

}  // namespace VeltoEngine::Analytics
