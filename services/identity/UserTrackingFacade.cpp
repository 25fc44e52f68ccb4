/*
 * Keeps one user id, its kind and the tracking consent in preferences, and hands the id to the
 * save data on request. A read goes through TryGetUserID, which picks a path by the stored kind;
 * with no kind yet, it tries the device identifier, then a random GUID, and stores the kind that
 * worked. Both paths share one cached id and make a new one only when that is empty. Changes to
 * the id or the consent raise events, and choosing an identity ends with a flush to disk.
 */
#include "services/identity/UserTrackingFacade.h"

#include <random>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/device/SystemInfo.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/prefs/PlayerPrefsValue.h"
#include "persistence/savedata/InstallationUserId.h"

namespace VeltoEngine {

namespace {

// The three values persist under their keys, while the two events live only in memory. The default
// 0 reads as NULL_ for the kind and NOT_DETERMINED for the consent.
struct State {
  PlayerPrefsValue<int32_t> userIDType{UserTrackingFacade::USER_ID_TYPE_KEY, &PlayerPrefsUtils::GetInt,
                                       &PlayerPrefsUtils::SetInt, 0};
  PlayerPrefsValue<std::optional<std::string>> cachedUserID{UserTrackingFacade::CACHED_USER_ID_KEY,
                                                            &PlayerPrefsUtils::GetString,
                                                            &PlayerPrefsUtils::SetString, std::nullopt};
  PlayerPrefsValue<int32_t> userConsentState{UserTrackingFacade::USER_CONSENT_STATE_KEY, &PlayerPrefsUtils::GetInt,
                                             &PlayerPrefsUtils::SetInt, 0};
  engine::Event<> onUserIDChanged;
  engine::Event<> onUserConsentStateChanged;
};

State& S() {
  static State state;
  return state;
}

void LogError(const std::string& message) { engine::Log::Error(UserTrackingFacade::LOG_TAG + message); }

// Treats an absent id and an empty text alike, so neither is handed out as an identity.
bool IsEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

ENGINE_STATIC_RESET("UserTrackingFacade", [] { UserTrackingFacade::ResetForTests(); });

// Replacing the state also drops the event handlers, so listeners must subscribe again afterwards.
void UserTrackingFacade::ResetForTests() { S() = State{}; }

const char* ToString(UserTrackingFacade::EUserIDType type) {
  switch (type) {
    case UserTrackingFacade::EUserIDType::NULL_: return "NULL";
    case UserTrackingFacade::EUserIDType::APP_SPECIFIC: return "APP_SPECIFIC";
    case UserTrackingFacade::EUserIDType::VELTO_GUID: return "VELTO_GUID";
    case UserTrackingFacade::EUserIDType::BRUME_DEVICE_UID: return "BRUME_DEVICE_UID";
    case UserTrackingFacade::EUserIDType::IOS_IDFA: return "IOS_IDFA";
  }
  // A stored number outside the enum ends here. Building a std::string from null is undefined, so
  // callers must test the result, as SetAppSpecificUserID does.
  return nullptr;
}

engine::Event<>& UserTrackingFacade::_OnUserIDChanged() { return S().onUserIDChanged; }
engine::Event<>& UserTrackingFacade::_OnUserConsentStateChanged() { return S().onUserConsentStateChanged; }

UserTrackingFacade::EUserIDType UserTrackingFacade::_pUserIDType() {
  // The cast checks no range: a stored 9 passes through and TryGetUserID then reports "Unexpected
  // user ID type: 9".
  return static_cast<EUserIDType>(S().userIDType._pValue());
}
void UserTrackingFacade::_pUserIDType(EUserIDType type) { S().userIDType._pValue(static_cast<int32_t>(type)); }

std::optional<std::string> UserTrackingFacade::_pCachedUserID() { return S().cachedUserID._pValue(); }

void UserTrackingFacade::_pCachedUserID(const std::optional<std::string>& userID) {
  // Writing the same id again neither stores nor raises, so listeners hear only of real changes.
  if (S().cachedUserID._pValue() == userID) return;
  S().cachedUserID._pValue(userID);
  // Raised after the write, so a handler that reads the cached id sees the new one.
  S().onUserIDChanged.Raise();
}

void UserTrackingFacade::MakeDurable() {
  // A failed flush is only logged; the callers carry on with the id they have just stored.
  if (!engine::PreferenceStore::Flush())
    LogError("MakeDurable: Failed to flush the user ID; it is written again at the next flush");
}

bool UserTrackingFacade::IsValidGuid(const std::string& guid) { return !guid.empty() && guid != EMPTY_GUID; }

// Draws 32 hex digits and puts in 4 hyphens, giving 36 characters.
std::string UserTrackingFacade::NewGuid() {
  static const char* HEX = "0123456789abcdef";
  std::random_device device;
  std::uniform_int_distribution<int> nibble(0, 15);
  std::string text;
  for (int i = 0; i < 32; ++i) {
    // i counts digits, not characters, so the hyphens fall after 8, 12, 16 and 20 digits whatever
    // the text length is by then.
    if (i == 8 || i == 12 || i == 16 || i == 20) text.push_back('-');
    int value = nibble(device);
    if (i == 12) value = 4;                   // version 4: random
    // Keeps the low two bits and sets the top one, so the digit is 8, 9, a or b: a draw of 14
    // gives 14 & 3 = 2, then 8 | 2 = 10, written "a".
    if (i == 16) value = 8 | (value & 0x3);  // RFC 4122 variant
    text.push_back(HEX[value]);
  }
  return text;
}

std::optional<std::string> UserTrackingFacade::_pUserID() {
  std::string userID;
  if (!TryGetUserID(userID)) return std::nullopt;
  return userID;
}

// Gives the id for the stored kind. On false, userID keeps the caller's value, since the paths
// write it only on success.
bool UserTrackingFacade::TryGetUserID(std::string& userID) {
  const EUserIDType type = _pUserIDType();
  switch (type) {
    case EUserIDType::NULL_: return TryInitializeUserID(userID);
    case EUserIDType::APP_SPECIFIC: {
      const std::optional<std::string> cached = _pCachedUserID();
      // An app-supplied id cannot be made here, so an empty cache fails instead of falling back to
      // a device id or GUID.
      if (IsEmpty(cached)) return false;
      userID = *cached;
      return true;
    }
    case EUserIDType::VELTO_GUID: return TryGetGuidUserID(userID);
    case EUserIDType::BRUME_DEVICE_UID: return TryGetDeviceUniqueIDUserID(userID);
    // Fails even when an id is cached, because the kind alone decides the path.
    case EUserIDType::IOS_IDFA: LogError("TryGetiOSIDFAUserID: Can't use IDFA on this platform"); return false;
  }
  LogError("TryGetUserID: Unexpected user ID type: " + std::to_string(static_cast<int>(type)));
  return false;
}

// The kind is stored only once an id exists. On failure it stays NULL_, so the next read tries
// both sources again.
bool UserTrackingFacade::TryInitializeUserID(std::string& userID) {
  if (TryGetDeviceUniqueIDUserID(userID)) {
    _pUserIDType(EUserIDType::BRUME_DEVICE_UID);
  } else if (TryGetGuidUserID(userID)) {
    _pUserIDType(EUserIDType::VELTO_GUID);
  } else {
    LogError("TryInitializeUserID: Failed to initialize user ID");
    _pUserIDType(EUserIDType::NULL_);
    return false;
  }
  MakeDurable();
  return true;
}

// A cached id wins over the device, which is asked only when the cache is empty; the user
// therefore keeps the same id even if the device later reports another.
bool UserTrackingFacade::TryGetDeviceUniqueIDUserID(std::string& userID) {
  if (IsEmpty(_pCachedUserID())) {
    const std::string device = engine::SystemInfo::deviceUniqueIdentifier();
    if (!device.empty()) _pCachedUserID(device);
  }
  // Read again after the write, so the id returned is the one the preference value now holds.
  const std::optional<std::string> cached = _pCachedUserID();
  if (IsEmpty(cached)) {
    LogError("TryGetBrumeDeviceUniqueIDUserID: Unable to get device unique ID");
    return false;
  }
  userID = *cached;
  return true;
}

bool UserTrackingFacade::TryGetGuidUserID(std::string& userID) {
  // A GUID is random, so making one despite a cached id would turn the user into a new one.
  if (IsEmpty(_pCachedUserID())) _pCachedUserID(NewGuid());
  const std::optional<std::string> cached = _pCachedUserID();
  if (IsEmpty(cached)) {
    LogError("TryGetVeltoGuidUserID: Failed to create GUID user ID");
    return false;
  }
  userID = *cached;
  return true;
}

void UserTrackingFacade::SetAppSpecificUserID(const std::optional<std::string>& userID) {
  if (IsEmpty(userID)) {
    LogError("SetAppSpecificUserID: Null or empty user ID");
    return;
  }
  const EUserIDType type = _pUserIDType();
  // Replacing another kind of identity is allowed but warned about; the code goes on and
  // overwrites it.
  if (type != EUserIDType::NULL_ && type != EUserIDType::APP_SPECIFIC) {
    const char* name = ToString(type);
    engine::Log::Warning(std::string(LOG_TAG) + "SetAppSpecificUserID: User ID type already set: " +
                         (name ? name : std::to_string(static_cast<int>(type))));
  }
  // This raises the id event before the kind is stored, so a handler that reads _pUserIDType still
  // sees the previous kind.
  _pCachedUserID(userID);
  _pUserIDType(EUserIDType::APP_SPECIFIC);
  MakeDurable();
}

UserTrackingFacade::EUserConsentState UserTrackingFacade::_pUserConsent() {
  return static_cast<EUserConsentState>(S().userConsentState._pValue());
}

void UserTrackingFacade::_pUserConsent(EUserConsentState state) {
  // Repeating the current consent is ignored, so setting NOT_DETERMINED on a fresh installation
  // raises nothing.
  if (_pUserConsent() == state) return;
  S().userConsentState._pValue(static_cast<int32_t>(state));
  S().onUserConsentStateChanged.Raise();
}

bool UserTrackingFacade::_pIsUserConsentDetermined() {
  return UserConsentStateExtensions::IsConsentDetermined(_pUserConsent());
}
bool UserTrackingFacade::_pIsUserConsentGiven() { return UserConsentStateExtensions::IsConsentGiven(_pUserConsent()); }
bool UserTrackingFacade::_pIsUserConsentDenied() {
  return UserConsentStateExtensions::IsConsentDenied(_pUserConsent());
}

}  // namespace VeltoEngine

namespace {
// The save data reads the installation's user through this source.
const bool sInstallationUserIdSourceSet = [] {
  // Set during static initialisation, but the id is looked up only when the save data asks; that
  // first request may create and flush it.
  VeltoEngine::SaveData::SetInstallationUserIdSource([] { return VeltoEngine::UserTrackingFacade::_pUserID(); });
  return true;
}();
}  // namespace
