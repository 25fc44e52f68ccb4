/*
 * Carries out login, token and graph calls through the engine's social SDK singleton. The init and
 * login callbacks carry no result, so a caller reads the state afterwards through _pIsInitialised,
 * _pIsLoggedIn or _pAccessToken. Both graph reads go through GraphQuery, which hands back an
 * object with either a "data" or an "error" member.
 */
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
    // Init can end without success, so the state is checked before the app is activated.
    if (Sdk().IsInitialized()) Sdk().ActivateApp();
    if (Sdk().IsInitialized() && Sdk().IsLoggedIn()) {
      // The refresh result is ignored: onComplete follows whether or not a new token came.
      Sdk().RefreshCurrentAccessToken([onComplete](const engine::SocialAccessTokenResult&) {
        if (onComplete) onComplete();
      });
      // The refresh calls onComplete itself, so going on would call it twice.
      return;
    }
    if (onComplete) onComplete();
  });
}

void FacebookBackend_FacebookSDK::Login(const std::vector<std::string>& extPerms, std::function<void()> callback) {
  // Without an initialised SDK no login is tried, yet the callback still runs.
  if (!_pIsInitialised()) {
    if (callback) callback();
    return;
  }
  auto done = [callback](const engine::SocialLoginResult&) {
    if (callback) callback();
  };
  bool publish = false;
  // One match anywhere in a name sends the whole list to the publish login: {"email",
  // "publish_actions"} goes there, {"email"} goes to the read login.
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

namespace {

// A graph query whose answer, when it is a JSON object without an error,
// `toData` turns into the "data" member of the result.
void GraphQuery(const char* query, IFacebookBackend::JsonCallback callback,
                std::function<nlohmann::json(const nlohmann::json& dictionary)> toData) {
  // Without a callback there is nobody to receive the answer, so no query is sent.
  if (!callback) return;
  Sdk().GraphGet(query, [callback, toData](const engine::SocialGraphResult& result) {
    if (FacebookBackend_FacebookSDK::CheckResultForErrors(result.error)) {
      callback(Failure(result.error));
      return;
    }
    const nlohmann::json dictionary = result.Dictionary();
    if (!dictionary.is_object()) {
      callback(Failure(MALFORMED));
      return;
    }
    callback(nlohmann::json{{"data", toData(dictionary)}});
  });
}

}  // namespace

void FacebookBackend_FacebookSDK::GetUserInfo(JsonCallback callback) {
  GraphQuery(USER_INFO_QUERY, std::move(callback), [](const nlohmann::json& dictionary) {
    nlohmann::json profile = nlohmann::json::object();
    // A member the answer lacks is left out, not set to null, so readers must test for it.
    for (const char* member : {"id", "name", "first_name", "last_name", "email"})
      if (dictionary.contains(member)) profile[member] = dictionary[member];
    return profile;
  });
}

void FacebookBackend_FacebookSDK::GetFriends(JsonCallback callback) {
  GraphQuery(FRIENDS_QUERY, std::move(callback), [](const nlohmann::json& dictionary) {
    // {"data": [{"id": "12"}, {"id": ""}, {"name": "x"}]} gives ["12"]. An object without a data
    // array gives an empty list, not an error.
    nlohmann::json ids = nlohmann::json::array();
    if (dictionary.contains("data") && dictionary["data"].is_array())
      for (const nlohmann::json& entry : dictionary["data"])
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
            !entry["id"].get<std::string>().empty())
          ids.push_back(entry["id"]);
    return ids;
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
