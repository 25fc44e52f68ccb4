/*
 * Checks which vibrator calls the haptic manager makes for a given operating system text, haptic
 * kind and stored on/off switch. A recording vibrator replaces the real one, and tests compare the
 * calls it has collected. The manager keeps its state in static members, including the vibrator
 * handle, the API level and the last effect, so a change of operating system text normally goes
 * together with a reset. From the API level the manager chooses between effect objects and direct
 * calls to the vibrator.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/SystemInfo.h"
#include "engine/device/Vibrator.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/testing/EngineTest.h"
#include "shell/haptics/HapticManager.h"

namespace {

using Kind = VeltoEngine::HapticManager::eHapticType;
using VeltoEngine::HapticManager;

// Vibration through the engine's recording vibrator, with the operating
// system text that Android devices report.
class HapticManagerTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    vibrator = std::make_shared<engine::RecordingVibrator>();
    engine::Vibrator::Set(vibrator);
  }
  // The reset makes the manager read the new text instead of keeping an API level it has already
  // found.
  void UseOs(const std::string& text) {
    engine::SystemInfo::Overrides o;
    o.operatingSystem = text;
    engine::SystemInfo::SetOverrides(o);
    HapticManager::ResetForTests();
  }
  std::shared_ptr<engine::RecordingVibrator> vibrator;
};

TEST_F(HapticManagerTest, TheStoredSwitchDefaultsToOnAndOnlyOneMeansOn) {
  EXPECT_TRUE(HapticManager::IsActive());
  HapticManager::SetIsActive(false);
  EXPECT_FALSE(HapticManager::IsActive());
  // The fallback of -1 tells a stored 0 apart from a missing entry.
  EXPECT_EQ(engine::PreferenceStore::GetInt("vibrate", -1), 0);
  // Two toggles go from off to on and back to off, so the state must match the one before them.
  HapticManager::ToggleVibrate();
  HapticManager::ToggleVibrate();
  EXPECT_FALSE(HapticManager::IsActive());
  // Any value other than 1 counts as off, even a non-zero one.
  engine::PreferenceStore::SetInt("vibrate", 2);
  EXPECT_FALSE(HapticManager::IsActive());
}

TEST_F(HapticManagerTest, EachKindMakesItsCallForTheApiLevel) {
  using L = std::vector<long>;
  using A = std::vector<int>;
  struct Case {
    Kind kind;
    const char* os;
    bool on;
    const char* call;  // nullptr: no call
    L timings;
    A amplitudes;
    int repeat;
  };
  const char* api26 = "Android OS 8.0.0 / API-26 (OPR6.170623.013)";
  const char* api25 = "Android OS 7.1.1 / API-25 (NMF26F)";
  // Timings alternate between pause and pulse in milliseconds, starting with a pause, and
  // amplitudes pair with them, 0 for a pause. The patterns reuse the three impact strengths: light
  // is 20 at 40, medium 40 at 120 and heavy 80 at 255. SUCCESS is thus light then heavy, and
  // FAILURE is medium, medium, heavy, light with gaps of 20. A repeat of -1 plays a pattern once.
  // API 25 gets the same timings but no amplitudes. The kind 7 matches no handled haptic.
  const Case cases[] = {
      {Kind::SUCCESS, api26, true, "Waveform", {0, 20, 20, 80}, {0, 40, 0, 255}, -1},
      {Kind::SUCCESS, api25, true, "VibratePattern", {0, 20, 20, 80}, {}, -1},
      {Kind::WARNING, api26, true, "Waveform", {0, 80, 20, 40}, {0, 255, 0, 120}, -1},
      {Kind::FAILURE, api26, true, "Waveform", {0, 40, 20, 40, 20, 80, 20, 20}, {0, 120, 0, 120, 0, 255, 0, 40}, -1},
      {Kind::SELECTION, api26, true, "OneShot", {20}, {40}, 0},
      {Kind::LIGHT_IMPACT, api26, true, "OneShot", {20}, {40}, 0},
      {Kind::MEDIUM_IMPACT, api26, true, "OneShot", {40}, {120}, 0},
      {Kind::HEAVY_IMPACT, api26, true, "OneShot", {80}, {255}, 0},
      {Kind::HEAVY_IMPACT, api25, true, "Vibrate", {80}, {}, 0},
      {Kind::HEAVY_IMPACT, api26, false, nullptr, {}, {}, 0},
      {static_cast<Kind>(7), api26, true, nullptr, {}, {}, 0},
      {Kind::LIGHT_IMPACT, "Linux 6.1.0-18-amd64", true, nullptr, {}, {}, 0},
      {Kind::LIGHT_IMPACT, "Android OS / API-9 (PQ3A)", true, nullptr, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " kind " + std::to_string(static_cast<int>(c.kind)));
    UseOs(c.os);
    HapticManager::SetIsActive(c.on);
    // The recorder is shared by all cases, so it is emptied just before the call under test.
    vibrator->Clear();
    HapticManager::DoHaptic(c.kind);
    if (!c.call) {
      EXPECT_TRUE(vibrator->calls().empty());
      continue;
    }
    ASSERT_EQ(vibrator->calls().size(), 1u);
    const auto& call = vibrator->calls()[0];
    EXPECT_EQ(call.kind, c.call);
    EXPECT_EQ(call.timings, c.timings);
    EXPECT_EQ(call.amplitudes, c.amplitudes);
    EXPECT_EQ(call.repeat, c.repeat);
    // Newer devices go through an effect of the effect class; older ones
    // call the vibrator directly.
    const bool viaEffect = call.kind == "OneShot" || call.kind == "Waveform";
    // The effect members are static, so an API 25 case that follows an API 26 one passes only if
    // the old effect is gone. This is an assertion because the checks below dereference the
    // optional values.
    ASSERT_EQ(HapticManager::VibrationEffect.has_value(), viaEffect);
    EXPECT_EQ(HapticManager::VibrationEffectClass.has_value(), viaEffect);
    if (viaEffect) {
      EXPECT_EQ(*HapticManager::VibrationEffectClass, "android.os.VibrationEffect");
      EXPECT_EQ(HapticManager::VibrationEffect->isOneShot, call.kind == "OneShot");
      EXPECT_EQ(HapticManager::VibrationEffect->timings, c.timings);
      EXPECT_EQ(HapticManager::VibrationEffect->amplitudes, c.amplitudes);
    }
  }
}

TEST_F(HapticManagerTest, TheVibratorHandleIsTakenAtSetUpAndTheIosMembersDoNothing) {
  HapticManager::ResetForTests();
  // After a reset there is no vibrator handle, and -1 marks an API level that has not been read.
  EXPECT_EQ(HapticManager::AndroidVibrator, nullptr);
  EXPECT_EQ(HapticManager::_sdkVersion, -1);
  EXPECT_EQ(HapticManager::DefaultAmplitude, 0);

  // The iOS members set the class up and touch no vibrator.
  HapticManager::iOSInitializeHaptics();
  HapticManager::iOSTriggerHaptics(Kind::HEAVY_IMPACT);
  HapticManager::iOSReleaseHaptics();
  EXPECT_EQ(HapticManager::AndroidVibrator, vibrator);
  EXPECT_TRUE(vibrator->calls().empty());
  EXPECT_FALSE(HapticManager::iOSHapticsInitialized);
  EXPECT_FALSE(HapticManager::IsHapticsSupported());
  EXPECT_FALSE(HapticManager::iOSSDKVersion().has_value());

  UseOs("Android OS 10 / API-29 (QKQ1)");
  HapticManager::AndroidCancelVibrations();
  // The pattern form without amplitudes still becomes a waveform on API 29, with an empty
  // amplitude list. The repeat value 2 is an index into the timings and is passed through
  // unchanged.
  HapticManager::AndroidVibrate(std::vector<int64_t>{0, 10, 5, 10}, 2);
  EXPECT_EQ(HapticManager::_sdkVersion, 29);
  ASSERT_EQ(vibrator->calls().size(), 2u);
  EXPECT_EQ(vibrator->calls()[0].kind, "Cancel");
  EXPECT_EQ(vibrator->calls()[1].kind, "Waveform");
  ASSERT_TRUE(HapticManager::VibrationEffect.has_value());
  EXPECT_TRUE(HapticManager::VibrationEffect->amplitudes.empty());
  EXPECT_EQ(HapticManager::VibrationEffect->repeat, 2);
}

TEST_F(HapticManagerTest, AFailedApiLevelReadIsTriedAgainNextTime) {
  // No API level can be read from this text, so the haptic is dropped without a call.
  UseOs("Android -9 (x");
  HapticManager::DoHaptic(Kind::HEAVY_IMPACT);
  EXPECT_TRUE(vibrator->calls().empty());
  engine::SystemInfo::Overrides o;
  o.operatingSystem = "Android OS 10 / API-29 (QKQ1)";
  // The override is replaced directly, not through UseOs, so the manager keeps its state. Reading
  // 29 next shows that the earlier failure was not cached as a final answer.
  engine::SystemInfo::SetOverrides(o);
  EXPECT_EQ(HapticManager::AndroidSDKVersion(), 29);
  HapticManager::DoHaptic(Kind::HEAVY_IMPACT);
  EXPECT_EQ(vibrator->calls().size(), 1u);
}

TEST_F(HapticManagerTest, StandardVibrateSaysWhatItDid) {
  HapticManager::DoVibrate();
  EXPECT_TRUE(log().Contains("[HapticManager] Standard Vibrate"));
  ASSERT_EQ(vibrator->calls().size(), 1u);
  EXPECT_EQ(vibrator->calls()[0].kind, "StandardVibrate");
  HapticManager::SetIsActive(false);
  HapticManager::DoVibrate();
  EXPECT_TRUE(log().Contains("[HapticManager] Vibrate DISABLED"));
  // The count is still the one from the first call, so the disabled path logs but does not
  // vibrate.
  EXPECT_EQ(vibrator->calls().size(), 1u);
}

}  // namespace
