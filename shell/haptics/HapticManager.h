#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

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
  static void iOSInitializeHaptics() {}
  static void iOSReleaseHaptics() {}
  static void iOSTriggerHaptics(eHapticType) {}

  static void ResetForTests();
};

}  // namespace VeltoEngine
