#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sdk/SdkCallLog.h"
#include "engine/sdk/SdkCallbackQueue.h"

namespace engine {

struct SocialLoginResult {
  bool loggedIn = false;
  bool cancelled = false;
  std::string error;        // empty on success
  std::string accessToken;  // the session's token when logged in
};

struct SocialAccessTokenResult {
  std::string error;                       // empty on success
  std::optional<std::string> accessToken;  // the current token after the refresh
};

struct SocialGraphResult {
  std::string error;      // empty on success
  std::string rawResult;  // the response as JSON text
  // The response as a JSON tree; null when the text is not valid JSON.
  nlohmann::json Dictionary() const;
};

// The desktop stand-in for the outside social-network SDK: offline, scripted
// and recording. Results are delivered in the frame loop on the main thread,
// or within the call when scripted so.
class SocialSdk {
 public:
  using InitCallback = std::function<void()>;
  using LoginCallback = std::function<void(const SocialLoginResult&)>;
  using TokenCallback = std::function<void(const SocialAccessTokenResult&)>;
  using GraphCallback = std::function<void(const SocialGraphResult&)>;

  // The process-wide instance; a static reset replaces it with a fresh one.
  static SocialSdk& Get();
  static void Reset();

  // --- The SDK's calls ---
  void Init(InitCallback onInitComplete);
  bool IsInitialized() const { return _initialized; }
  void ActivateApp();

  bool IsLoggedIn() const { return _accessToken.has_value(); }
  std::optional<std::string> CurrentAccessToken() const { return _accessToken; }
  void RefreshCurrentAccessToken(TokenCallback callback);
  void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback);
  void LogInWithPublishPermissions(const std::vector<std::string>& permissions, LoginCallback callback);
  void LogOut();

  void GraphGet(const std::string& query, GraphCallback callback);

  void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                   const std::map<std::string, std::string>& parameters);
  // The amount is a decimal kept as text so that no digits are lost.
  void LogPurchase(const std::string& decimalAmount, const std::string& currency,
                   const std::map<std::string, std::string>& parameters);
  void SetAdvertiserTrackingEnabled(bool enabled);
  bool advertiserTrackingEnabled() const { return _advertiserTrackingEnabled; }

  // --- Scripting (desktop stand-in only) ---
  // How Init completes; by default one frame later, successfully.
  void ScriptInit(SdkDelivery delivery, bool succeeds);
  // When login, token-refresh and graph results arrive; by default one frame later.
  void ScriptCallbackDelivery(SdkDelivery delivery) { _callbackDelivery = delivery; }
  // The result of every following login; by default a cancelled login.
  void ScriptLogin(SocialLoginResult result) { _loginResult = std::move(result); }
  // A session already present at start-up (a user logged in on an earlier run).
  void ScriptSession(std::optional<std::string> accessToken) { _accessToken = std::move(accessToken); }
  // An error the next token refreshes report; empty for success.
  void ScriptTokenRefreshError(std::string error) { _tokenRefreshError = std::move(error); }
  // The canned response for one graph query text; unknown queries get an error.
  void ScriptGraphResponse(const std::string& query, SocialGraphResult result) { _graph[query] = std::move(result); }

  SdkCallLog& recorder() { return _log; }
  size_t PendingResultCount() const { return _queue.PendingCount(); }

  // Delivers the results due in this frame.
  void Tick() { _queue.Tick(); }
  // The Input-stage step: ticks the instance when there is one.
  static void Update();

 private:
  void LogIn(const char* kind, const std::vector<std::string>& permissions, LoginCallback callback);
  void Deliver(SdkDelivery delivery, std::function<void()> deliver);

  SdkCallLog _log;
  SdkCallbackQueue _queue;
  SdkDelivery _initDelivery = SdkDelivery::AfterFrames(1);
  bool _initSucceeds = true;
  SdkDelivery _callbackDelivery = SdkDelivery::AfterFrames(1);
  SocialLoginResult _loginResult{false, true, "", ""};
  std::string _tokenRefreshError;
  std::map<std::string, SocialGraphResult> _graph;
  bool _initialized = false;
  bool _advertiserTrackingEnabled = false;
  std::optional<std::string> _accessToken;
};

}  // namespace engine
