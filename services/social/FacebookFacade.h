/*
 * Declares a static interface to login, profile, friends and sharing over one exchangeable
 * IFacebookBackend, carried by a scene behaviour that doubles as a start-up job. Callers use the
 * static methods, while the instance holds the scene's settings and the job's state. Requests
 * report through callbacks, and what they fetched is then read through the static getters.
 * Initialisation can be asked for by the scene's setting or by ManualInitialize.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "foundation/startup/InitialisationTypes.h"
#include "services/social/IFacebookBackend.h"

namespace VeltoEngine {

// The one front door to the social network: initialises its SDK through a
// back-end, keeps the advertiser-tracking flag in step with the user's
// consent, and offers login, profile, friends, sharing and inviting.
class FacebookFacade final : public engine::Behaviour, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(FacebookFacade, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[FacebookFacade] ";

  static FacebookFacade* _pInstance();
  static IFacebookBackend* _pBackend();
  static bool _pIsLoggedIn();
  static const std::string& _pAccessToken();
  static const std::string& _pUserId();
  static bool _pIsUserInfoValid();
  static bool _pIsFriendsListValid();
  // Hands out a reference, not a snapshot, so copy the list if it must outlast a later refresh or
  // logout.
  static const std::vector<std::string>& _pFriendsList();
  static int _pFriendsCount();
  static std::string _pFriendsListCsv();
  static std::string GetUserInfo(const std::string& infoKey, const std::string& defaultValue);
  // Comes back by value, so the text stays usable whatever happens to the profile afterwards.
  static std::string _pUserName() { return GetUserInfo("name", "no user"); }
  static std::vector<std::string> _pExtendedPermissions();
  static bool _pInitAdvertiserTrackingEnabled();

  static void ManualInitialize(std::function<void()> onComplete);
  // The callback carries no result, so read _pIsLoggedIn inside it to learn whether the login
  // worked.
  static void Login(std::function<void()> callback, bool isRefreshUserInfo, bool isRefreshFriends);
  static void Logout();
  static void Share(const std::string& name, const std::string& caption, const std::string& summary,
                    const std::string& url, const std::string& image, std::function<void(bool)> callback);
  static void Invite(const std::string& title, const std::string& message, std::function<void(bool)> callback);
  static void RefreshUserInfo(std::function<void()> callback);
  static void RefreshFriends(std::function<void()> callback);
  static void SetAdvertiserTrackingEnabled(bool enabled);

  // Installs a back-end other than the SDK's (for offline work); refused
  // once one is installed.
  static void InitFacade(std::unique_ptr<IFacebookBackend> backend, std::function<void()> onComplete);

  // Start-up job.
  InitialisationState _pInitialisationState() const override { return _initState; }
  // Stores any state as given, with no check that it follows from the previous one.
  void _pInitialisationState(InitialisationState state) override { _initState = state; }
  void OnStartInitialising() override;
  // Only reports the stored state and advances nothing, so polling it cannot finish the job;
  // something else has to set _initState.
  InitialisationState OnUpdateInitialising() override { return _initState; }

  static void ResetForTests();

  // Set in the scene.
  EInitializeType _initType = EInitializeType::START;
  std::vector<std::string> _extendedPermissions;
  bool _initAdvertiserTrackingEnabled = false;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The point has the same type as _initType, the start-up moment chosen in the scene.
  static bool CheckInitialise(EInitializeType point, std::function<void()> onComplete);
  static void InitAdvertiserTrackingEnabled();

  InitialisationState _initState = InitialisationState::WAITING_TO_START;
  bool _isRegistered = false;
};

}  // namespace VeltoEngine
