#include "engine/device/AndroidBridge.h"
#include "engine/device/Sha256.h"
#include "engine/device/SystemInfo.h"
#include "engine/device/Vibrator.h"
#include "engine/testing/EngineTest.h"

namespace {

class DeviceTest : public engine::testing::EngineTest {};

// FIPS 180-2 appendix examples and the empty message.
TEST_F(DeviceTest, Sha256MatchesThePublishedExamples) {
  // The lengths exercise the padding. The 56-byte message no longer fits one 64-byte block once
  // the marker byte and 8-byte length are added (65), so it needs a second. A million bytes fill
  // exactly 15625 blocks, so the padding takes a block of its own.
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(engine::Sha256Hex(input), digest) << input.size();
}

TEST_F(DeviceTest, DeviceIdentifierIsScopedToTheApplicationAndNeverTheRawMachineId) {
  engine::SystemInfo::SetOverrides({.machineId = std::string("0123456789abcdef0123456789abcdef")});
  const std::string id = engine::SystemInfo::deviceUniqueIdentifier();
  EXPECT_EQ(id.size(), 40u);
  // The machine id is the same 16 characters twice, so this search catches either half appearing
  // in the result.
  EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(id, engine::SystemInfo::deviceUniqueIdentifier());
  engine::SystemInfo::SetOverrides({.machineId = std::string("another machine")});
  EXPECT_NE(engine::SystemInfo::deviceUniqueIdentifier(), id);
  engine::SystemInfo::SetOverrides({.machineId = std::string("")});
  EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "");
}

TEST_F(DeviceTest, DeviceFactsArePlausibleAndOverridable) {
  // These come from the real machine, so only lower bounds can be checked; exact values follow
  // once overrides are set.
  EXPECT_GE(engine::SystemInfo::processorCount(), 1);
  EXPECT_GT(engine::SystemInfo::systemMemorySize(), 0);
  engine::SystemInfo::SetOverrides({.processorCount = 2, .systemMemorySize = 1024});
  EXPECT_EQ(engine::SystemInfo::processorCount(), 2);
  EXPECT_EQ(engine::SystemInfo::systemMemorySize(), 1024);
}

TEST_F(DeviceTest, DesktopStandInsRecordCallsAndAnswerLikeADeviceWithoutTheService) {
  // A cast to a reference throws std::bad_cast if another implementation is installed, so the test
  // fails here and not on a bad pointer.
  auto& vibrator = dynamic_cast<engine::RecordingVibrator&>(engine::Vibrator::Get());
  vibrator.Waveform({0, 20}, {0, 40}, -1);
  ASSERT_EQ(vibrator.calls().size(), 1u);
  EXPECT_EQ(vibrator.calls()[0].kind, "Waveform");
  auto& bridge = engine::AndroidBridge::Get();
  EXPECT_EQ(bridge.CheckSelfPermission("android.permission.CAMERA"), -1);
  EXPECT_FALSE(bridge.GetTelephonyDeviceId().has_value());
  EXPECT_FALSE(bridge.ReadFirstLine("/no/such/file").has_value());
  // The three queries above are logged even though each was answered with a refusal or with
  // nothing.
  EXPECT_EQ(dynamic_cast<engine::DesktopAndroidBridge&>(bridge).calls().size(), 3u);
}

}  // namespace
