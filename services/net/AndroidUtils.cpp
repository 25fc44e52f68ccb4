/*
 * Forwards permission and notification queries to the Android bridge and derives a hashed device
 * identifier. The identifier comes from the telephony id, then possibly the Android id, then the
 * WLAN address, and the first text found is hashed with MD5.
 */
#include "services/net/AndroidUtils.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/device/AndroidBridge.h"
#include "services/net/Md5.h"

namespace VeltoEngine {

// Android reports a granted permission as 0 and a denied one as -1.
bool AndroidUtils::IsPermissionGranted(const std::string& perm) {
  return engine::AndroidBridge::Get().CheckSelfPermission(perm) == 0;
}

void AndroidUtils::RequestPermissions(const std::vector<std::string>& perms, int requestId) {
  // front() on an empty vector is undefined, hence the empty() test inside the message.
  engine::Log::Info(std::string(LOG_TAG) + "Calling requestPermissions with " + std::to_string(perms.size()) +
                    " perms (" + (perms.empty() ? std::string() : perms.front()) + ", ...), and request ID " +
                    std::to_string(requestId));
  engine::AndroidBridge::Get().RequestPermissions(perms, requestId);
}

bool AndroidUtils::AreNotificationsEnabled() { return engine::AndroidBridge::Get().AreNotificationsEnabled(); }

std::string AndroidUtils::GetDeviceUniqueIdentifier_ReadPhoneState(bool oldBehaviour) {
  engine::IAndroidBridge& bridge = engine::AndroidBridge::Get();
  std::string value;
  const std::optional<std::string> deviceId = bridge.GetTelephonyDeviceId();
  if (deviceId) {
    value = *deviceId;
    // An empty telephony id leads to the Android id only with oldBehaviour; without it, the WLAN
    // address is next.
    if (oldBehaviour && value.empty()) value = bridge.GetAndroidId();
  } else if (!oldBehaviour) {
    value = bridge.GetAndroidId();
  }
  if (value.empty()) {
    // An unreadable address file stands in as a fixed all-zero address.
    const std::optional<std::string> line = bridge.ReadFirstLine(WLAN_ADDRESS_PATH);
    value = line ? *line : std::string(UNREADABLE_WLAN_ADDRESS);
    // Separators are dropped before hashing, so "aa:bb" and "aabb" give the same identifier.
    value.erase(std::remove(value.begin(), value.end(), ':'), value.end());
  }
  return GetMd5Hash(value);
}

std::string AndroidUtils::GetMd5Hash(const std::string& input) { return input.empty() ? std::string() : Md5Hex(input); }

}  // namespace VeltoEngine
