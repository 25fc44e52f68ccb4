#pragma once

#include <string>
#include <vector>

namespace VeltoEngine {

// Small Android helpers reached through the engine's Android bridge.
class AndroidUtils {
 public:
  static constexpr const char* LOG_TAG = "[AndroidUtils] ";
  static constexpr const char* WLAN_ADDRESS_PATH = "/sys/class/net/wlan0/address";
  static constexpr const char* UNREADABLE_WLAN_ADDRESS = "00000000000000000000000000000000";

  static bool IsPermissionGranted(const std::string& perm);
  static void RequestPermissions(const std::vector<std::string>& perms, int requestId);
  static bool AreNotificationsEnabled();
  // A 32-digit hashed device identifier, or empty when the device gives no
  // identifier of its own. oldBehaviour swaps which fallback applies when the
  // telephony id is empty and when it cannot be read.
  static std::string GetDeviceUniqueIdentifier_ReadPhoneState(bool oldBehaviour);
  // Empty for an empty input, else the MD5 digest in lower-case hex.
  static std::string GetMd5Hash(const std::string& input);
};

}  // namespace VeltoEngine
