#pragma once

#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace VeltoEngine {

// The installation's persistent user identity (a text id with a kind) and
// the user's tracking consent, both kept in the preference store. A newly
// made identity is flushed to disk at once, so a crash right after cannot
// give the next start a different one.
class UserTrackingFacade {
 public:
  enum class EUserIDType { NULL_ = 0, APP_SPECIFIC = 1, VELTO_GUID = 2, BRUME_DEVICE_UID = 3, IOS_IDFA = 4 };
  enum class EUserConsentState { NOT_DETERMINED = 0, CONSENT_GIVEN = 1, CONSENT_DENIED = 2 };
  enum class EDataProtectionLaw { NULL_ = 0, GDPR = 1, CCPA = 2 };

  static constexpr const char* LOG_TAG = "[UserTrackingFacade] ";
  static constexpr const char* USER_ID_TYPE_KEY = "UTF_UIDT";
  static constexpr const char* CACHED_USER_ID_KEY = "UTF_UIDC";
  static constexpr const char* USER_CONSENT_STATE_KEY = "UTF_UCS";
  static constexpr const char* EMPTY_GUID = "00000000-0000-0000-0000-000000000000";

  // The id, made on first use; none when none can be made.
  static std::optional<std::string> _pUserID();
  static void _pUserID(const std::string& userID) { SetAppSpecificUserID(userID); }
  static bool TryGetUserID(std::string& userID);
  static void SetAppSpecificUserID(const std::optional<std::string>& userID);
  static EUserIDType _pUserIDType();
  static void _pUserIDType(EUserIDType type);
  static std::optional<std::string> _pCachedUserID();
  static void _pCachedUserID(const std::optional<std::string>& userID);
  static bool IsValidGuid(const std::string& guid);
  // A new random GUID in its text form (lower-case hex, 8-4-4-4-12).
  static std::string NewGuid();

  static EUserConsentState _pUserConsent();
  static void _pUserConsent(EUserConsentState state);
  static bool _pIsUserConsentDetermined();
  static bool _pIsUserConsentGiven();
  static bool _pIsUserConsentDenied();
  static void SetUserConsentGiven() { _pUserConsent(EUserConsentState::CONSENT_GIVEN); }
  static void SetUserConsentDenied() { _pUserConsent(EUserConsentState::CONSENT_DENIED); }
  static bool IsUserSubjectToDataProtectionLaw(EDataProtectionLaw law) { return law == EDataProtectionLaw::GDPR; }

  static engine::Event<>& _OnUserIDChanged();
  static engine::Event<>& _OnUserConsentStateChanged();

  static void ResetForTests();

 private:
  static bool TryInitializeUserID(std::string& userID);
  static bool TryGetDeviceUniqueIDUserID(std::string& userID);
  static bool TryGetGuidUserID(std::string& userID);
  static void MakeDurable();
};

const char* ToString(UserTrackingFacade::EUserIDType type);

// Predicates over a consent state.
namespace UserConsentStateExtensions {
inline bool IsConsentDetermined(UserTrackingFacade::EUserConsentState s) {
  return s != UserTrackingFacade::EUserConsentState::NOT_DETERMINED;
}
inline bool IsConsentGiven(UserTrackingFacade::EUserConsentState s) {
  return s == UserTrackingFacade::EUserConsentState::CONSENT_GIVEN;
}
inline bool IsConsentDenied(UserTrackingFacade::EUserConsentState s) {
  return s == UserTrackingFacade::EUserConsentState::CONSENT_DENIED;
}
inline std::optional<bool> ToBool(UserTrackingFacade::EUserConsentState s) {
  if (IsConsentGiven(s)) return true;
  if (IsConsentDenied(s)) return false;
  return std::nullopt;
}
}  // namespace UserConsentStateExtensions

}  // namespace VeltoEngine
