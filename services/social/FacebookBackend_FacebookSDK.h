/*
 * Declares a back-end that keeps no data of its own and leaves the login state and the token to
 * the SDK.
 */
#pragma once

#include "services/social/IFacebookBackend.h"

namespace VeltoEngine {

// The back-end over the social network's SDK.
class FacebookBackend_FacebookSDK final : public IFacebookBackend {
 public:
  static constexpr const char* LOG_TAG = "[FacebookBackend_FacebookSDK] ";
  // GetUserInfo copies these same fields by name; a new one must be added in both places to reach
  // the profile.
  static constexpr const char* USER_INFO_QUERY = "me?fields=id,name,first_name,last_name,email";
  static constexpr const char* FRIENDS_QUERY = "me/friends";

  bool _pIsInitialised() const;

  // Nothing to do at this step: the SDK is started by InitFacebook.
  void InitBackend() override {}
  void InitFacebook(std::function<void()> onComplete) override;
  void Login(const std::vector<std::string>& extPerms, std::function<void()> callback) override;
  void Logout() override;
  bool _pIsLoggedIn() const override;
  std::optional<std::string> _pAccessToken() const override;
  void GetUserInfo(JsonCallback callback) override;
  void GetFriends(JsonCallback callback) override;
  // Not offered by this back-end: both raise std::logic_error.
  void Share(const std::string& name, const std::string& caption, const std::string& summary, const std::string& url,
             const std::string& image, std::function<void(bool)> callback) override;
  void Invite(const std::string& title, const std::string& message, std::function<void(bool)> callback) override;
  // Gives no override, whatever the arguments.
  std::optional<std::string> OverrideProfilePicUrl(const std::string&, const std::string&, bool) override {
    return std::nullopt;
  }
  void SetAdvertiserTrackingEnabled(bool enabled) override;

  // True means failure: a result counts as good only when its error text is empty.
  static bool CheckResultForErrors(const std::string& errorText) { return !errorText.empty(); }
};

}  // namespace VeltoEngine
