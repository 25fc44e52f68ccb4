/*
 * Plays a social network from memory: a JSON tree becomes a list of users and a list of
 * friendships, and queries are answered from those for the user logged in. Friendships and the
 * current user are kept as indices into the user list, so users have to be loaded before
 * friendships and Init has to clear all three together. Init, then a login, then queries is the
 * working order; without a login the queries answer with an error tree. The answers are given
 * before the call returns, so callbacks run inside it.
 */
#include "services/social/Fakebook.h"


#include "engine/core/Log.h"
#include "engine/text/AsciiText.h"
#include "foundation/json/JsonExtensions.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Fakebook) {
  t.Field("_initDataSrc", &VeltoEngine::Fakebook::_initDataSrc);
  t.Field("_username", &VeltoEngine::Fakebook::_username);
  t.Field("_emailDomain", &VeltoEngine::Fakebook::_emailDomain);
}

namespace VeltoEngine {

namespace {

// The member's text, or none when it is missing or not a text.
std::optional<std::string> Text(const JsonPtr& object, const char* key) {
  const JsonPtr node = Extensions::TryGet(object, key, EJsonType::STRING);
  if (!node) return std::nullopt;
  return node->GetString();
}

}  // namespace

void Fakebook::Init() {
  _users.clear();
  _friendships.clear();
  _currUser.reset();
  // With no data source the lists just stay empty, and every later login fails to find a user.
  InitData(_initDataSrc.Get());
}

void Fakebook::InitData(const engine::TextAsset* asset) {
  if (!asset) return;
  InitData(Extensions::LoadJson(asset->text()));
}

// Adds to what is already loaded and clears nothing, so a second call extends the lists; Init is
// the one that starts afresh.
void Fakebook::InitData(const JsonPtr& tree) {
  if (!tree || !tree->IsObject()) return;
  const JsonPtr users = Extensions::TryGet(tree, "users", EJsonType::ARRAY);
  if (!users) return;
  for (const JsonPtr& entry : users->Elements()) {
    if (!entry || !entry->IsObject()) continue;
    auto id = Text(entry, "id");
    auto name = Text(entry, "name");
    auto pic = Text(entry, "pic");
    // A user lacking any of the three texts is dropped whole, and friendships naming that id are
    // dropped below.
    if (id && name && pic) _users.push_back({*id, *name, *pic});
  }
  const JsonPtr friends = Extensions::TryGet(tree, "friends", EJsonType::ARRAY);
  if (!friends) return;
  for (const JsonPtr& entry : friends->Elements()) {
    if (!entry || !entry->IsObject()) continue;
    const auto a = Text(entry, "userA");
    const auto b = Text(entry, "userB");
    const auto userA = a ? IndexById(*a) : std::nullopt;
    const auto userB = b ? IndexById(*b) : std::nullopt;
    if (userA && userB) _friendships.push_back({*userA, *userB});
  }
}

std::optional<size_t> Fakebook::IndexById(const std::string& userId) const {
  for (size_t i = 0; i < _users.size(); ++i)
    if (_users[i]._id == userId) return i;
  return std::nullopt;
}

// The pointer leads into _users, so it is good only until users are loaded or cleared again. With
// duplicate ids the first one loaded wins.
const Fakebook::User* Fakebook::FindUserById(const std::string& userId) const {
  const auto index = IndexById(userId);
  return index ? &_users[*index] : nullptr;
}

const Fakebook::User* Fakebook::FindUserByName(const std::string& username) const {
  for (const User& user : _users)
    if (engine::text::EqualsIgnoreCase(user._name, username)) return &user;
  return nullptr;
}

// A friendship counts from both ends: with pairs (0,1) and (2,0), user 0 gets users 1 and 2. The
// match is by address, so the argument must be an element of _users; a copy finds no friends.
std::vector<const Fakebook::User*> Fakebook::BuildFriendsList(const User& user) const {
  std::vector<const User*> out;
  for (const Friendship& f : _friendships) {
    if (&_users[f._userA] == &user)
      out.push_back(&_users[f._userB]);
    else if (&_users[f._userB] == &user)
      out.push_back(&_users[f._userA]);
  }
  return out;
}

// An empty name leaves the current login alone, but an unknown name ends it, because the reset
// comes before the search.
void Fakebook::Login(const std::string& username) {
  if (username.empty()) return;
  _currUser.reset();
  for (size_t i = 0; i < _users.size(); ++i)
    if (engine::text::EqualsIgnoreCase(_users[i]._name, username)) {
      _currUser = i;
      break;
    }
}

void Fakebook::InitFacebook(std::function<void()> onComplete) {
  if (onComplete) onComplete();
}

// Permissions are ignored and the scene's _username is used. The callback runs whether or not the
// name was found, so callers must check _pIsLoggedIn.
void Fakebook::Login(const std::vector<std::string>&, std::function<void()> callback) {
  Login(_username);
  if (callback) callback();
}

void Fakebook::GetUserInfo(JsonCallback callback) {
  if (!callback) return;
  const User* user = CurrentUser();
  if (!user) {
    callback(nlohmann::json{{"error", "no user info"}});
    return;
  }
  // The data has a single name, so first_name carries all of it and last_name stays empty.
  callback(nlohmann::json{{"data",
                           {{"id", user->_id},
                            {"name", user->_name},
                            {"first_name", user->_name},
                            {"last_name", ""},
                            {"email", user->_name + "@" + _emailDomain}}}});
}

void Fakebook::GetFriends(JsonCallback callback) {
  if (!callback) return;
  const User* user = CurrentUser();
  if (!user) {
    callback(nlohmann::json{{"error", "no friends list"}});
    return;
  }
  nlohmann::json ids = nlohmann::json::array();
  for (const User* friendUser : BuildFriendsList(*user)) ids.push_back(friendUser->_id);
  callback(nlohmann::json{{"data", ids}});
}

void Fakebook::Share(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, std::function<void(bool)>) {}

void Fakebook::Invite(const std::string&, const std::string&, std::function<void(bool)>) {}

// The warning does not stop the call: the same stored address is returned with or without
// redirect. An unknown id gives an empty text, not an absent value.
std::optional<std::string> Fakebook::OverrideProfilePicUrl(const std::string& facebookId, const std::string&,
                                                           bool isRedirect) {
  if (!isRedirect) engine::Log::Warning(NO_REDIRECT_WARNING);
  const User* user = FindUserById(facebookId);
  return user ? user->_picUrl : std::string();
}

}  // namespace VeltoEngine
