// The Android helpers over a scripted bridge.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/AndroidBridge.h"
#include "engine/testing/EngineTest.h"
#include "services/net/AndroidUtils.h"

namespace {

using VeltoEngine::AndroidUtils;

// Answers each platform call from a public field, which a test can change between calls through
// the pointer it keeps.
class ScriptedBridge final : public engine::IAndroidBridge {
 public:
  std::optional<std::string> deviceId;  // none: the telephony call fails
  std::string androidId;
  std::optional<std::string> wlanLine;  // none: the file cannot be read
  // Denied by default; 0 means granted, as in Android's PackageManager.
  int permissionAnswer = -1;
  std::vector<std::string> requested;

  int CheckSelfPermission(const std::string&) override { return permissionAnswer; }
  // Keeps the list only. The request ID is checked through the log message instead.
  void RequestPermissions(const std::vector<std::string>& permissions, int) override { requested = permissions; }
  bool AreNotificationsEnabled() override { return true; }
  std::optional<std::string> GetTelephonyDeviceId() override { return deviceId; }
  std::string GetAndroidId() override { return androidId; }
  std::optional<std::string> ReadFirstLine(const std::string& path) override {
    // Asking for another file fails the test at once, even if the answer would go unused.
    EXPECT_EQ(path, "/sys/class/net/wlan0/address");
    return wlanLine;
  }
};

class AndroidUtilsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The bridge is global, so it is installed for each test and reset in TearDown before the base
    // class cleans up.
    engine::AndroidBridge::Set(_bridge);
  }
  void TearDown() override {
    engine::AndroidBridge::Reset();
    EngineTest::TearDown();
  }
  // Shared ownership lets the test go on scripting the bridge while it is installed.
  std::shared_ptr<ScriptedBridge> _bridge = std::make_shared<ScriptedBridge>();
};

TEST_F(AndroidUtilsTest, Md5MatchesThePublishedVectors) {
  // Empty text gives an empty result and not the MD5 digest of zero bytes; the identifier cases
  // below rely on this.
  EXPECT_EQ(AndroidUtils::GetMd5Hash(""), "");
  EXPECT_EQ(AndroidUtils::GetMd5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(AndroidUtils::GetMd5Hash("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
  // Longer than one 64-byte block (RFC 1321 suite).
  EXPECT_EQ(AndroidUtils::GetMd5Hash("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

// A device ID that is not empty wins in both modes. Otherwise the flag swaps the next source:
// after a failed call the new mode takes the Android ID and the old one the MAC address, and after
// an empty answer it is the other way round. In the new mode an empty Android ID falls through to
// the MAC address, which is hashed without its colons.
TEST_F(AndroidUtilsTest, DeviceIdentifierSourceByDecisionTable) {
  struct Case {
    const char* what;
    std::optional<std::string> deviceId;
    bool oldBehaviour;
    std::string androidId;
    std::optional<std::string> wlan;
    std::string hashed;  // the text whose hash is expected; empty: empty result
  };
  const std::string MAC = "aa:bb:cc:dd:ee:ff";
  const std::vector<Case> cases = {
      {"device id kept", "imei", false, "aid", MAC, "imei"},
      {"device id kept, old", "imei", true, "aid", MAC, "imei"},
      {"call fails", std::nullopt, false, "aid", MAC, "aid"},
      {"call fails, old", std::nullopt, true, "aid", MAC, "aabbccddeeff"},
      {"empty answer", "", false, "aid", MAC, "aabbccddeeff"},
      {"empty answer, old", "", true, "aid", MAC, "aid"},
      {"no android id", std::nullopt, false, "", MAC, "aabbccddeeff"},
      {"file without a line", std::nullopt, false, "", std::string(), ""},
      {"file unreadable", std::nullopt, false, "", std::nullopt, "00000000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    // All three answers are set for each case, so nothing is left over from the one before.
    _bridge->deviceId = c.deviceId;
    _bridge->androidId = c.androidId;
    _bridge->wlanLine = c.wlan;
    // The expectation uses the hash function under test, so it proves the choice of source; the
    // published vectors above prove the hash.
    const std::string expected = c.hashed.empty() ? "" : AndroidUtils::GetMd5Hash(c.hashed);
    EXPECT_EQ(AndroidUtils::GetDeviceUniqueIdentifier_ReadPhoneState(c.oldBehaviour), expected) << c.what;
  }
}

TEST_F(AndroidUtilsTest, PermissionsAndNotifications) {
  EXPECT_FALSE(AndroidUtils::IsPermissionGranted("android.permission.CAMERA"));
  _bridge->permissionAnswer = 0;
  EXPECT_TRUE(AndroidUtils::IsPermissionGranted("android.permission.CAMERA"));
  EXPECT_TRUE(AndroidUtils::AreNotificationsEnabled());

  // An empty list is still logged, with nothing in the place of the first name.
  AndroidUtils::RequestPermissions({}, 3);
  EXPECT_TRUE(log().Contains(engine::LogType::Log,
                             "[AndroidUtils] Calling requestPermissions with 0 perms (, ...), and request ID 3"));
  // The message names only the first permission, but the bridge must get the whole list in order.
  AndroidUtils::RequestPermissions({"a.B", "c.D"}, 9);
  EXPECT_TRUE(log().Contains("[AndroidUtils] Calling requestPermissions with 2 perms (a.B, ...), and request ID 9"));
  EXPECT_EQ(_bridge->requested, (std::vector<std::string>{"a.B", "c.D"}));
}

}  // namespace
