#include "services/social/FacebookBackend_FacebookSDK.h"

#include <stdexcept>

#include "engine/sdk/SocialSdk.h"

namespace VeltoEngine {

namespace {

engine::SocialSdk& Sdk() { return engine::SocialSdk::Get(); }

// A graph answer that is not a JSON object is reported as a failure rather
// than as an empty profile or friends list.
constexpr const char* MALFORMED = "Malformed graph response";

nlohmann::json Failure(const std::string& error) { return nlohmann::json{{"error", error}}; }

}  // namespace

bool FacebookBackend_FacebookSDK::_pIsInitialised() const { return Sdk().IsInitialized(); }

void FacebookBackend_FacebookSDK::InitFacebook(std::function<void()> onComplete) {
  Sdk().Init([onComplete] {
    if (Sdk().IsInitialized()) Sdk().ActivateApp();
    if (Sdk().IsInitialized() && Sdk().IsLoggedIn()) {
      Sdk().RefreshCurrentAccessToken([onComplete](const engine::SocialAccessTokenResult&) {
        if (onComplete) onComplete();
      });
      return;
    }
    if (onComplete) onComplete();
  });
}

void FacebookBackend_FacebookSDK::Login(const std::vector<std::string>& extPerms, std::function<void()> callback) {
  if (!_pIsInitialised()) {
    if (callback) callback();
    return;
  }
  auto done = [callback](const engine::SocialLoginResult&) {
    if (callback) callback();
  };
  bool publish = false;
  for (const std::string& perm : extPerms)
    if (perm.find("publish") != std::string::npos) publish = true;
  if (publish)
    Sdk().LogInWithPublishPermissions(extPerms, done);
  else
    Sdk().LogInWithReadPermissions(extPerms, done);
}

void FacebookBackend_FacebookSDK::Logout() { Sdk().LogOut(); }

bool FacebookBackend_FacebookSDK::_pIsLoggedIn() const { return Sdk().IsLoggedIn(); }

std::optional<std::string> FacebookBackend_FacebookSDK::_pAccessToken() const { return Sdk().CurrentAccessToken(); }

void FacebookBackend_FacebookSDK::GetUserInfo(JsonCallback callback) {
  if (!callback) return;
  Sdk().GraphGet(USER_INFO_QUERY, [callback](const engine::SocialGraphResult& result) {
    if (CheckResultForErrors(result.error)) {
      callback(Failure(result.error));
      return;
    }
    const nlohmann::json dictionary = result.Dictionary();
    if (!dictionary.is_object()) {
      callback(Failure(MALFORMED));
      return;
    }
    nlohmann::json profile = nlohmann::json::object();
    for (const char* member : {"id", "name", "first_name", "last_name", "email"})
      if (dictionary.contains(member)) profile[member] = dictionary[member];
    callback(nlohmann::json{{"data", profile}});
  });
}

void FacebookBackend_FacebookSDK::GetFriends(JsonCallback callback) {
  if (!callback) return;
  Sdk().GraphGet(FRIENDS_QUERY, [callback](const engine::SocialGraphResult& result) {
    if (CheckResultForErrors(result.error)) {
      callback(Failure(result.error));
      return;
    }
    const nlohmann::json dictionary = result.Dictionary();
    if (!dictionary.is_object()) {
      callback(Failure(MALFORMED));
      return;
    }
    nlohmann::json ids = nlohmann::json::array();
    if (dictionary.is_object() && dictionary.contains("data") && dictionary["data"].is_array())
      for (const nlohmann::json& entry : dictionary["data"])
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
            !entry["id"].get<std::string>().empty())
          ids.push_back(entry["id"]);
    callback(nlohmann::json{{"data", ids}});
  });
}

void FacebookBackend_FacebookSDK::Share(const std::string&, const std::string&, const std::string&,
                                        const std::string&, const std::string&, std::function<void(bool)>) {
  throw std::logic_error("Share not implemented");
}

void FacebookBackend_FacebookSDK::Invite(const std::string&, const std::string&, std::function<void(bool)>) {
  throw std::logic_error("Invite not implemented");
}

void FacebookBackend_FacebookSDK::SetAdvertiserTrackingEnabled(bool enabled) {
  Sdk().SetAdvertiserTrackingEnabled(enabled);
}

}  // namespace VeltoEngine
