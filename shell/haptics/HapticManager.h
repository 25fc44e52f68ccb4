#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/Vibrator.h"

namespace VeltoEngine {

// Short device vibrations of seven kinds, each a fixed pulse or waveform,
// switched by the stored preference "vibrate" (missing means on; only the
// exact value 1 is on). It drives the platform's vibrator; on Android API
// level 25 or lower it uses the older duration-only and pattern-only calls.
// Vibration must never disturb play, so DoHaptic swallows every failure.
class HapticManager {
 public:
  static constexpr const char* LOG_TAG = "[HapticManager] ";
  static constexpr bool IS_DEFAULT_ON = true;
  static constexpr const char* PREFS_KEY_VIBRATE = "vibrate";

  enum class eHapticType : int {
    SELECTION = 0,
    SUCCESS = 1,
    WARNING = 2,
    FAILURE = 3,
    LIGHT_IMPACT = 4,
    MEDIUM_IMPACT = 5,
    HEAVY_IMPACT = 6,
  };

  static constexpr int64_t _lightDuration = 20;
  static constexpr int64_t _mediumDuration = 40;
  static constexpr int64_t _heavyDuration = 80;
  static constexpr int _lightAmplitude = 40;
  static constexpr int _mediumAmplitude = 120;
  static constexpr int _heavyAmplitude = 255;
  // Waveforms alternate a wait and a pulse, starting with a wait of 0 ms;
  // the amplitudes give each entry's strength, 0 for the waits.
  static constexpr std::array<int64_t, 4> _successPattern{0, _lightDuration, _lightDuration, _heavyDuration};
  static constexpr std::array<int, 4> _successPatternAmplitude{0, _lightAmplitude, 0, _heavyAmplitude};
  static constexpr std::array<int64_t, 4> _warningPattern{0, _heavyDuration, _lightDuration, _mediumDuration};
  static constexpr std::array<int, 4> _warningPatternAmplitude{0, _heavyAmplitude, 0, _mediumAmplitude};
  static constexpr std::array<int64_t, 8> _failurePattern{0, _mediumDuration, _lightDuration, _mediumDuration,
                                                          _lightDuration, _heavyDuration, _lightDuration, _lightDuration};
  static constexpr std::array<int, 8> _failurePatternAmplitude{0, _mediumAmplitude, 0, _mediumAmplitude,
                                                               0, _heavyAmplitude, 0, _lightAmplitude};

  static constexpr int DefaultAmplitude = 0;  // nothing reads it
  static constexpr const char* VIBRATION_EFFECT_CLASS_NAME = "android.os.VibrationEffect";

  // An effect made by the vibration-effect class: a one-shot (one timing,
  // one amplitude) or a waveform (amplitudes empty when only timings given).
  struct AndroidVibrationEffect {
    bool isOneShot = false;
    std::vector<long> timings;
    std::vector<int> amplitudes;
    int repeat = -1;
  };

  // The API level, -1 until read.
  static inline int _sdkVersion = -1;
  static inline bool iOSHapticsInitialized = false;
  // The vibrator service, taken at class set-up.
  static inline std::shared_ptr<engine::IVibrator> AndroidVibrator;
  // The vibration-effect class, made on first need.
  static inline std::optional<std::string> VibrationEffectClass;
  // The last effect made.
  static inline std::optional<AndroidVibrationEffect> VibrationEffect;

  static bool IsActive();
  // Stores the switch (the store is flushed at the next app close).
  static void SetIsActive(bool isActive);
  static void ToggleVibrate();

  // Vibrates with the kind's pattern when active; any other value, and any
  // failure inside, does nothing.
  static void DoHaptic(eHapticType type) noexcept;
  static void DoHaptic(int type) noexcept { DoHaptic(static_cast<eHapticType>(type)); }
  // The platform's standard vibration when active.
  static void DoVibrate();

  static void AndroidVibrate(int64_t milliseconds);
  static void AndroidVibrate(int64_t milliseconds, int amplitude);
  static void AndroidVibrate(const std::vector<int64_t>& pattern, int repeat);
  static void AndroidVibrate(const std::vector<int64_t>& pattern, const std::vector<int>& amplitudes, int repeat);
  static void AndroidCancelVibrations();
  // The API level: the three characters after the first "-" of the
  // operating-system text, read once. Throws when they are no number, and
  // the next call tries again.
  static int AndroidSDKVersion();

  static bool IsAndroid() { return true; }
  static bool IsiOS() { return false; }
  static bool IsHapticsSupported() { return false; }
  static std::optional<int> iOSSDKVersion() { return std::nullopt; }
  // The iOS members do nothing in this build beyond the class set-up.
  static void iOSInitializeHaptics() { EnsureSetUp(); }
  static void iOSReleaseHaptics() { EnsureSetUp(); }
  static void iOSTriggerHaptics(eHapticType) { EnsureSetUp(); }

  // Forgets the class set-up, the handles and the API level.
  static void ResetForTests();

 private:
  // Class set-up on first use: the vibrator service.
  static void EnsureSetUp();
  static const std::string& EnsureVibrationEffectClass();

  static void InstantiateFeedbackGenerators() {}
  static void ReleaseFeedbackGenerators() {}
  static void SelectionHaptic() {}
  static void SuccessHaptic() {}
  static void WarningHaptic() {}
  static void FailureHaptic() {}
  static void LightImpactHaptic() {}
  static void MediumImpactHaptic() {}
  static void HeavyImpactHaptic() {}
};

}  // namespace VeltoEngine
