#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "foundation/json/JsonData.h"
#include "services/social/IFacebookBackend.h"

namespace VeltoEngine {

// An offline social back-end fed by a JSON data file of users and
// friendships, answering in the same result forms as the real one.
class Fakebook final : public engine::Behaviour, public IFacebookBackend {
  ENGINE_TYPE(Fakebook, engine::Behaviour)

 public:
  struct User {
    std::string _id;
    std::string _name;
    std::string _picUrl;
  };
  struct Friendship {
    size_t _userA;  // indices into the user list
    size_t _userB;
  };

  static constexpr const char* NO_REDIRECT_WARNING =
      "Fake Facebook implementation does not support 'no profile picture redirect'!";

  void Init();
  void InitData(const engine::TextAsset* asset);
  void InitData(const JsonPtr& tree);
  const User* FindUserById(const std::string& userId) const;
  const User* FindUserByName(const std::string& username) const;
  std::vector<const User*> BuildFriendsList(const User& user) const;
  void Login(const std::string& username);

  void InitBackend() override { Init(); }
  void InitFacebook(std::function<void()> onComplete) override;
  void Login(const std::vector<std::string>& extPerms, std::function<void()> callback) override;
  void Logout() override { _currUser.reset(); }
  bool _pIsLoggedIn() const override { return _currUser.has_value(); }
  std::optional<std::string> _pAccessToken() const override { return std::nullopt; }
  void GetUserInfo(JsonCallback callback) override;
  void GetFriends(JsonCallback callback) override;
  // Sharing and inviting are not offered: the callback hears false, so a
  // caller never waits for an answer that would not come.
  void Share(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
             std::function<void(bool)> callback) override;
  void Invite(const std::string&, const std::string&, std::function<void(bool)> callback) override;
  std::optional<std::string> OverrideProfilePicUrl(const std::string& facebookId, const std::string& type,
                                                   bool isRedirect) override;
  void SetAdvertiserTrackingEnabled(bool) override {}

  const std::vector<User>& _pUsers() const { return _users; }
  const std::vector<Friendship>& _pFriendships() const { return _friendships; }

  // Set in the scene.
  engine::Ref<engine::TextAsset> _initDataSrc;
  std::string _username;
  std::string _emailDomain = "example.com";

 private:
  const User* CurrentUser() const { return _currUser ? &_users[*_currUser] : nullptr; }
  std::optional<size_t> IndexById(const std::string& userId) const;

  std::vector<User> _users;
  std::vector<Friendship> _friendships;
  std::optional<size_t> _currUser;
};

}  // namespace VeltoEngine
