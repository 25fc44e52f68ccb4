/*
 * Gives static access to one Facebook back-end and caches what it returns. The back-end, access
 * token, profile and friends list live in one static State, so they outlast the scene component,
 * which supplies settings and the moment to initialise. CheckInitialise picks that moment and
 * InitFacade installs the back-end; before that, calls that take a callback log the problem and
 * still run it. Login then stores the token and may chain RefreshUserInfo and RefreshFriends,
 * which fill the cache.
 */
#include "services/social/FacebookFacade.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "services/identity/UserTrackingFacade.h"
#include "services/social/FacebookBackend_FacebookSDK.h"

ENGINE_REGISTER_TYPE(VeltoEngine::FacebookFacade) {
  t.Field("_initType", &VeltoEngine::FacebookFacade::_initType);
  t.Field("_extendedPermissions", &VeltoEngine::FacebookFacade::_extendedPermissions);
  t.Field("_initAdvertiserTrackingEnabled", &VeltoEngine::FacebookFacade::_initAdvertiserTrackingEnabled);
}

namespace VeltoEngine {

namespace {

struct State {
  engine::Ref<FacebookFacade> instance;
  std::unique_ptr<IFacebookBackend> backend;
  std::optional<nlohmann::json> userInfo;
  std::string userId;
  std::string accessToken;
  // No value means not fetched or failed; an empty list means fetched, with no usable ids in it.
  std::optional<std::vector<std::string>> friends;
  engine::EventToken consentToken;
};

State& S() {
  static State state;
  return state;
}

void Error(const std::string& message) { engine::Log::Error(FacebookFacade::LOG_TAG + message); }
void Warning(const std::string& message) { engine::Log::Warning(FacebookFacade::LOG_TAG + message); }

void Call(const std::function<void()>& callback) {
  if (callback) callback();
}

}  // namespace

ENGINE_STATIC_RESET("FacebookFacade", [] { FacebookFacade::ResetForTests(); });

void FacebookFacade::ResetForTests() {
  // Must come before the state is replaced, as the token kept there is what removes the handler.
  if (S().consentToken) UserTrackingFacade::_OnUserConsentStateChanged().Remove(S().consentToken);
  S() = State{};
}

FacebookFacade* FacebookFacade::_pInstance() { return S().instance.Get(); }
IFacebookBackend* FacebookFacade::_pBackend() { return S().backend.get(); }
bool FacebookFacade::_pIsLoggedIn() { return S().backend && S().backend->_pIsLoggedIn(); }
const std::string& FacebookFacade::_pAccessToken() { return S().accessToken; }
const std::string& FacebookFacade::_pUserId() { return S().userId; }
bool FacebookFacade::_pIsUserInfoValid() { return S().userInfo.has_value(); }
bool FacebookFacade::_pIsFriendsListValid() { return S().friends.has_value(); }

// Returns a reference, so the case without a list needs a lasting empty vector. Take a copy to
// keep the ids past the next refresh.
const std::vector<std::string>& FacebookFacade::_pFriendsList() {
  static const std::vector<std::string> none;
  return S().friends ? *S().friends : none;
}

int FacebookFacade::_pFriendsCount() { return static_cast<int>(_pFriendsList().size()); }

std::string FacebookFacade::_pFriendsListCsv() {
  std::string csv;
  // The comma goes in front of later ids: "1" and "2" give "1,2".
  for (const std::string& id : _pFriendsList()) csv += (csv.empty() ? "" : ",") + id;
  return csv;
}

// Only text values count: a key that is missing, or that holds a number or an object, gives the
// default.
std::string FacebookFacade::GetUserInfo(const std::string& infoKey, const std::string& defaultValue) {
  const auto& info = S().userInfo;
  if (info && info->is_object() && info->contains(infoKey) && (*info)[infoKey].is_string())
    return (*info)[infoKey].get<std::string>();
  return defaultValue;
}

std::vector<std::string> FacebookFacade::_pExtendedPermissions() {
  const FacebookFacade* facade = _pInstance();
  return facade ? facade->_extendedPermissions : std::vector<std::string>{};
}

bool FacebookFacade::_pInitAdvertiserTrackingEnabled() {
  const FacebookFacade* facade = _pInstance();
  return facade && facade->_initAdvertiserTrackingEnabled;
}

void FacebookFacade::Awake() {
  // A second component removes only itself, not its game object. It returns before setting
  // _isRegistered, the flag OnDestroy checks before it clears the instance.
  if (S().instance.Get() && S().instance.Get() != this) {
    Error("Singleton instance already exists");
    engine::Destroy(this);
    return;
  }
  S().instance = this;
  _isRegistered = true;
  engine::DontDestroyOnLoad(gameObject());
  CheckInitialise(EInitializeType::AWAKE, nullptr);
}

void FacebookFacade::Start() { CheckInitialise(EInitializeType::START, nullptr); }

// Clears only the instance: the back-end and the cached data stay, so a later facade component
// does not initialise again.
void FacebookFacade::OnDestroy() {
  if (!_isRegistered) return;
  _isRegistered = false;
  S().instance.Reset();
}

void FacebookFacade::OnStartInitialising() {
  // Set before the call below, since completion may come within that call and set FINISHED.
  _initState = InitialisationState::INITIALISING;
  // Completion can come after the component is destroyed, so it goes through a Ref and not through
  // this.
  engine::Ref<FacebookFacade> self(this);
  const bool started = _initType == EInitializeType::INIT_FACADE && !S().backend &&
                       CheckInitialise(EInitializeType::INIT_FACADE, [self] {
                         if (FacebookFacade* facade = self.Get()) facade->_initState = InitialisationState::FINISHED;
                       });
  if (!started) _initState = InitialisationState::FINISHED;
}

// False means nothing was started and onComplete will not be called. With _initType START, the
// call from Awake passes AWAKE and gets false; the one from Start matches and gets true. Without a
// facade component only MANUAL matches.
bool FacebookFacade::CheckInitialise(EInitializeType point, std::function<void()> onComplete) {
  if (S().backend) return false;
  const FacebookFacade* facade = _pInstance();
  const bool now = facade ? point == facade->_initType : point == EInitializeType::MANUAL;
  if (!now) return false;
  InitFacade(std::make_unique<FacebookBackend_FacebookSDK>(), std::move(onComplete));
  return true;
}

void FacebookFacade::ManualInitialize(std::function<void()> onComplete) {
  const FacebookFacade* facade = _pInstance();
  // CheckInitialise gets a copy of onComplete, because a refusal must still call it here.
  if ((facade && facade->_initType != EInitializeType::MANUAL) || S().backend ||
      !CheckInitialise(EInitializeType::MANUAL, onComplete)) {
    Error("ManualInitialize: Invalid manual init");
    Call(onComplete);
  }
}

void FacebookFacade::InitFacade(std::unique_ptr<IFacebookBackend> backend, std::function<void()> onComplete) {
  if (S().backend) {
    Error("InitFacade: Already initialized");
  } else if (!backend) {
    Error("InitFacade: Must specify backend");
  } else {
    S().backend = std::move(backend);
    S().backend->InitBackend();
  }
  auto completion = [onComplete] {
    InitAdvertiserTrackingEnabled();
    Call(onComplete);
  };
  // Reached when a null back-end was passed and none was there before. The completion still runs,
  // so a caller waiting for it is not left hanging.
  if (!S().backend) {
    Error("InitFacebook: No backend");
    completion();
    return;
  }
  S().backend->InitFacebook(completion);
}

void FacebookFacade::InitAdvertiserTrackingEnabled() {
  if (!S().backend) {
    Error("InitAdvertiserTrackingEnabled: No backend");
    return;
  }
  bool enabled = _pInitAdvertiserTrackingEnabled();
  // A decision by the user overrides the component's setting: setting true with consent refused
  // gives false.
  if (UserTrackingFacade::_pIsUserConsentDetermined()) enabled = UserTrackingFacade::_pIsUserConsentGiven();
  // The token check keeps a repeated initialisation from adding the handler twice.
  if (!S().consentToken)
    S().consentToken = UserTrackingFacade::_OnUserConsentStateChanged().Add([] {
      // The handler captures nothing and looks up the back-end when it runs, as the state may have
      // changed since.
      if (!S().backend) {
        Error("OnUserConsentStateChanged: No backend");
        return;
      }
      S().backend->SetAdvertiserTrackingEnabled(UserTrackingFacade::_pIsUserConsentGiven());
    });
  S().backend->SetAdvertiserTrackingEnabled(enabled);
}

void FacebookFacade::SetAdvertiserTrackingEnabled(bool enabled) {
  if (!S().backend) {
    Error("No backend");
    return;
  }
  S().backend->SetAdvertiserTrackingEnabled(enabled);
}

// The callback comes last, after the refreshes asked for, and also on failure. It carries no
// result, so callers check _pIsLoggedIn.
void FacebookFacade::Login(std::function<void()> callback, bool isRefreshUserInfo, bool isRefreshFriends) {
  if (!S().backend) {
    Error("No backend");
    Call(callback);
    return;
  }
  S().backend->Login(_pExtendedPermissions(), [callback, isRefreshUserInfo, isRefreshFriends] {
    // The state may have been reset while the login was under way.
    if (!S().backend) return Call(callback);
    // Read before the login check, so a failed login also replaces the token kept from an earlier
    // one.
    S().accessToken = S().backend->_pAccessToken().value_or("");
    if (!S().backend->_pIsLoggedIn()) {
      Warning("Login failed");
      Call(callback);
      return;
    }
    // The friends step is packed as a callback so that it starts only after the profile fetch has
    // ended, even one that failed.
    auto friendsThenDone = [callback, isRefreshFriends] {
      if (isRefreshFriends)
        RefreshFriends(callback);
      else
        Call(callback);
    };
    if (isRefreshUserInfo)
      RefreshUserInfo(friendsThenDone);
    else
      friendsThenDone();
  });
}

void FacebookFacade::Logout() {
  if (!S().backend) {
    Error("No backend");
    return;
  }
  S().backend->Logout();
}

void FacebookFacade::RefreshUserInfo(std::function<void()> callback) {
  // Dropped up front, so a failed fetch leaves no profile rather than an old one.
  S().userInfo.reset();
  if (!S().backend) {
    Error("No backend");
    Call(callback);
    return;
  }
  S().backend->GetUserInfo([callback](const nlohmann::json& result) {
    if (result.is_object() && result.contains("error")) {
      engine::Log::Error(result["error"].is_string() ? result["error"].get<std::string>() : result["error"].dump());
    } else if (result.is_object() && result.contains("data")) {
      S().userInfo = result["data"];
      // One branch is a temporary, so the result is a copy; binding it to a const reference keeps
      // it alive to the end of the block.
      const nlohmann::json& id = result["data"].is_object() && result["data"].contains("id") ? result["data"]["id"]
                                                                                           : nlohmann::json();
      S().userId = id.is_string() ? id.get<std::string>() : "";
    } else {
      Warning("Unexpected response data");
    }
    Call(callback);
  });
}

void FacebookFacade::RefreshFriends(std::function<void()> callback) {
  S().friends.reset();
  if (!S().backend) {
    Error("No backend");
    Call(callback);
    return;
  }
  S().backend->GetFriends([callback](const nlohmann::json& result) {
    if (result.is_object() && result.contains("error")) {
      engine::Log::Error(result["error"].is_string() ? result["error"].get<std::string>() : result["error"].dump());
    } else if (!result.is_object() || !result.contains("data")) {
      Warning("Unexpected response data");
    } else if (!result["data"].is_array()) {
      Warning("Unexpected friends data");
    } else {
      // Built aside and stored only once the whole array has been read: ["1", 2, "3"] stores "1"
      // and "3" and warns about friend[1].
      std::vector<std::string> friends;
      const nlohmann::json& data = result["data"];
      for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].is_string())
          friends.push_back(data[i].get<std::string>());
        else
          Warning("Not adding friend[" + std::to_string(i) + "]");
      }
      S().friends = std::move(friends);
    }
    Call(callback);
  });
}

void FacebookFacade::Share(const std::string& name, const std::string& caption, const std::string& summary,
                           const std::string& url, const std::string& image, std::function<void(bool)> callback) {
  if (!S().backend) {
    engine::Log::Warning("Initialise Facebook facade before sharing.");
    if (callback) callback(false);
    return;
  }
  S().backend->Share(name, caption, summary, url, image, std::move(callback));
}

void FacebookFacade::Invite(const std::string& title, const std::string& message, std::function<void(bool)> callback) {
  if (!S().backend) {
    engine::Log::Warning("Initialise Facebook facade before inviting.");
    // False tells the caller that no invite was sent.
    if (callback) callback(false);
    return;
  }
  S().backend->Invite(title, message, std::move(callback));
}

}  // namespace VeltoEngine
