#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace VeltoEngine {

// The work behind the social-network facade. Query results are JSON trees:
// {"error": text} on failure, {"data": {...profile...}} or {"data": [ids]}.
class IFacebookBackend {
 public:
  using JsonCallback = std::function<void(const nlohmann::json&)>;

  virtual ~IFacebookBackend() = default;

  virtual void InitBackend() = 0;
  // onComplete is called once when done, successful or not.
  virtual void InitFacebook(std::function<void()> onComplete) = 0;
  virtual void Login(const std::vector<std::string>& extPerms, std::function<void()> callback) = 0;
  virtual void Logout() = 0;
  virtual bool _pIsLoggedIn() const = 0;
  virtual std::optional<std::string> _pAccessToken() const = 0;
  virtual void GetUserInfo(JsonCallback callback) = 0;
  virtual void GetFriends(JsonCallback callback) = 0;
  virtual void Share(const std::string& name, const std::string& caption, const std::string& summary,
                     const std::string& url, const std::string& image, std::function<void(bool)> callback) = 0;
  virtual void Invite(const std::string& title, const std::string& message, std::function<void(bool)> callback) = 0;
  virtual std::optional<std::string> OverrideProfilePicUrl(const std::string& facebookId, const std::string& type,
                                                           bool isRedirect) = 0;
  virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
};

}  // namespace VeltoEngine
