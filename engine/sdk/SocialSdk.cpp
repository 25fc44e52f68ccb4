/*
 * Plays a social SDK from scripted answers. Each call is logged first; those with a callback then
 * wrap their result in a closure, which Deliver hands to the queue, and Update runs the closures
 * once they are due. Session and initialization state change inside those closures, so callers see
 * the change on delivery, not when the call returns, unless delivery is immediate.
 */
#include "engine/sdk/SocialSdk.h"

#include <memory>

#include "engine/core/StaticReset.h"

namespace engine {

namespace {
struct SdkState {
  std::unique_ptr<SocialSdk> sdk;
};

SdkState& State() {
  static SdkState state;
  return state;
}
}  // namespace

nlohmann::json SocialGraphResult::Dictionary() const {
  // Invalid or empty text gives a discarded value instead of an exception: is_discarded() is true
  // for it and is_null() is false.
  return nlohmann::json::parse(rawResult, nullptr, /*allow_exceptions=*/false);
}

SocialSdk& SocialSdk::Get() {
  SdkState& s = State();
  if (!s.sdk) s.sdk = std::make_unique<SocialSdk>();
  return *s.sdk;
}

// Destroys the queue with the instance, so undelivered results are dropped and their captured this
// pointers are never used.
void SocialSdk::Reset() { State().sdk.reset(); }

void SocialSdk::Update() {
  // Made on first use only: a frame does not make one.
  if (SocialSdk* sdk = State().sdk.get()) sdk->Tick();
}

void SocialSdk::Deliver(SdkDelivery delivery, std::function<void()> deliver) {
  _queue.Schedule(delivery, std::move(deliver));
}

void SocialSdk::ScriptInit(SdkDelivery delivery, bool succeeds) {
  _initDelivery = delivery;
  _initSucceeds = succeeds;
}

void SocialSdk::Init(InitCallback onInitComplete) {
  _log.Record("Init", "");
  const bool succeeds = _initSucceeds;
  // The outcome is fixed when Init is called; scripting another one afterwards affects later calls
  // only. The callback runs on failure too, so it has to ask IsInitialized() for the outcome.
  Deliver(_initDelivery, [this, succeeds, onInitComplete = std::move(onInitComplete)] {
    if (succeeds) _initialized = true;
    if (onInitComplete) onInitComplete();
  });
}

void SocialSdk::ActivateApp() { _log.Record("ActivateApp", ""); }

void SocialSdk::RefreshCurrentAccessToken(TokenCallback callback) {
  _log.Record("RefreshCurrentAccessToken", "");
  // The error is copied at call time but the token is read at delivery, so a LogOut in between
  // makes the result carry no token.
  Deliver(_callbackDelivery, [this, error = _tokenRefreshError, callback = std::move(callback)] {
    if (callback) callback({error, _accessToken});
  });
}

void SocialSdk::LogIn(const char* kind, const std::vector<std::string>& permissions, LoginCallback callback) {
  _log.Record(kind, "", {SdkValue(permissions)});
  // The scripted result is copied now, so ScriptLogin can be changed for the next login while this
  // one is still queued.
  Deliver(_callbackDelivery, [this, result = _loginResult, callback = std::move(callback)] {
    // A failed or cancelled login leaves the earlier session as it was.
    if (result.loggedIn) _accessToken = result.accessToken;
    if (callback) callback(result);
  });
}

void SocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) {
  LogIn("LogInWithReadPermissions", permissions, std::move(callback));
}

void SocialSdk::LogInWithPublishPermissions(const std::vector<std::string>& permissions, LoginCallback callback) {
  LogIn("LogInWithPublishPermissions", permissions, std::move(callback));
}

void SocialSdk::LogOut() {
  _log.Record("LogOut", "");
  // Takes effect at once, but a successful login still in the queue will set the token again when
  // delivered.
  _accessToken.reset();
}

void SocialSdk::GraphGet(const std::string& query, GraphCallback callback) {
  _log.Record("GraphGet", query);
  auto it = _graph.find(query);
  SocialGraphResult result =
      it != _graph.end() ? it->second : SocialGraphResult{"No canned response for the query", ""};
  Deliver(_callbackDelivery, [result = std::move(result), callback = std::move(callback)] {
    if (callback) callback(result);
  });
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const std::map<std::string, std::string>& parameters) {
  // A missing sum is stored as a monostate, which keeps the parameters at index 1.
  _log.Record("LogAppEvent", name,
              {valueToSum ? SdkValue(*valueToSum) : SdkValue(std::monostate{}), SdkValue(parameters)});
}

void SocialSdk::LogPurchase(const std::string& decimalAmount, const std::string& currency,
                            const std::map<std::string, std::string>& parameters) {
  _log.Record("LogPurchase", "", {SdkValue(decimalAmount), SdkValue(currency), SdkValue(parameters)});
}

void SocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
  _log.Record("SetAdvertiserTrackingEnabled", "", {SdkValue(enabled)});
  _advertiserTrackingEnabled = enabled;
}

ENGINE_STATIC_RESET("engine.SocialSdk", [] { SocialSdk::Reset(); });

}  // namespace engine
