#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "services/identity/IReadOnlySignInService.h"

namespace VeltoEngine {

// Base of a sign-in service: the sign-in state machine, and a flag in the
// global save data ("SIGNED_IN_" + short name) that makes the next start
// sign in again by itself. A concrete service supplies the platform calls.
class SignInService : public IReadOnlySignInService {
 public:
  enum class ESignInState { NULL_ = 0, SIGNED_IN = 1, SIGNED_OUT = 2, SIGNING_IN = 3, SIGNING_OUT = 4 };
  enum EFeatures : int { SIGN_OUT = 1, USER_NAME = 2, USER_IMAGE = 4 };

  using DOnResult = std::function<void()>;
  using DOnUserImage = std::function<void(const void* image)>;

  SignInService() = default;
  ~SignInService() override;
  SignInService(const SignInService&) = delete;
  SignInService& operator=(const SignInService&) = delete;

  std::string ToString() { return "SignInService( " + _pServiceShortName() + ")"; }

  // IReadOnlySignInService.
  void AddOnSignInStateChanged(const Handler& handler) override { _OnSignInStateChanged.Add(handler); }
  void RemoveOnSignInStateChanged(const Handler& handler) override { _OnSignInStateChanged.Remove(handler); }

  virtual std::string _pServiceShortName() = 0;
  virtual int _pFeatures() = 0;
  virtual std::optional<std::string> _pUserName() = 0;
  virtual void GetUserImage(const DOnUserImage& onResult) = 0;

  void Initialize(const DOnResult& onResult);
  void SignIn(bool isAutoSignIn, const DOnResult& onResult);
  void SignOut();
  bool _pIsBusy();
  bool _pCanSignIn();
  bool _pCanSignOut();
  bool SupportsFeature(int feature) { return (_pFeatures() & feature) != 0; }
  bool SupportsAnyFeatures(int features) { return (_pFeatures() & features) != 0; }
  bool SupportsAllFeatures(int features) { return (_pFeatures() & features) == features; }

  engine::Event<> _OnSignInStateChanged;

 protected:
  std::string LOG_TAG() { return "[" + ToString() + "] "; }
  virtual void _Initialize(const DOnResult& onResult) = 0;
  virtual void _SignIn(bool isAutoSignIn, const DOnResult& onResult) = 0;
  virtual void _SignOut() = 0;

 private:
  ESignInState _pSignInState();
  void Settle();
  std::string _pSignedInStateSaveKey() { return "SIGNED_IN_" + _pServiceShortName(); }
  bool _pWasSignedIn();
  void OnSave();

  ESignInState _signInState = ESignInState::NULL_;
  // The save hook ends with the service, so no save reaches a dead object.
  engine::Subscription _onSave;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

const char* ToString(SignInService::ESignInState state);

}  // namespace VeltoEngine
