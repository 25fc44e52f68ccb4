/*
 * Plays haptic feedback by turning a haptic type into a duration or a pattern and sending it to
 * the shared vibrator. DoHaptic and DoVibrate honour the player's stored on/off setting; the
 * AndroidVibrate overloads do not check it. Those with an amplitude or a pattern choose between
 * the older and newer platform calls by the API level, which is parsed once from the
 * operating-system text. Vibrator, API level and last effect are static state that is filled on
 * first use and cleared by ResetForTests.
 */
#include "shell/haptics/HapticManager.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/device/SystemInfo.h"
#include "engine/device/Vibrator.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/text/AsciiText.h"

namespace VeltoEngine {

namespace {
// The braces select the iterator-range constructor, because iterators do not convert to long; each
// element is converted as it is copied.
std::vector<long> Timings(const std::vector<int64_t>& pattern) { return {pattern.begin(), pattern.end()}; }

template <size_t N>
std::vector<int64_t> Vec(const std::array<int64_t, N>& a) {
  return {a.begin(), a.end()};
}
template <size_t N>
std::vector<int> Vec(const std::array<int, N>& a) {
  return {a.begin(), a.end()};
}

// A decimal integer with optional blanks around it, or an exception.
int ParseLevel(const std::string& text) {
  const std::string_view digits = engine::text::Trim(text);
  if (digits.empty()) throw std::invalid_argument("no API level");
  int value = 0;
  // Builds the number digit by digit: "29 " is trimmed, then gives 2 and 2 * 10 + 9 = 29. A sign
  // is rejected like any other non-digit. AndroidSDKVersion passes at most three characters, so
  // the value cannot exceed 999.
  for (const char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("API level is not a number");
    value = value * 10 + (c - '0');
  }
  return value;
}
}  // namespace

ENGINE_STATIC_RESET("VeltoEngine.HapticManager", [] { HapticManager::ResetForTests(); });

void HapticManager::ResetForTests() {
  // -1 marks the level as unread, so the next use parses it again.
  _sdkVersion = -1;
  iOSHapticsInitialized = false;
  AndroidVibrator.reset();
  VibrationEffectClass.reset();
  VibrationEffect.reset();
}

void HapticManager::EnsureSetUp() {
  // Every method that dereferences AndroidVibrator must call this first, since the pointer starts
  // empty and a reset empties it again.
  if (!AndroidVibrator) AndroidVibrator = engine::Vibrator::Shared();
}

const std::string& HapticManager::EnsureVibrationEffectClass() {
  if (!VibrationEffectClass) VibrationEffectClass = VIBRATION_EFFECT_CLASS_NAME;
  return *VibrationEffectClass;
}

bool HapticManager::IsActive() {
  // A missing key counts as IS_DEFAULT_ON. Only a stored 1 means on; any other number means off.
  return engine::PreferenceStore::GetInt(PREFS_KEY_VIBRATE, IS_DEFAULT_ON ? 1 : 0) == 1;
}

void HapticManager::SetIsActive(bool isActive) { engine::PreferenceStore::SetInt(PREFS_KEY_VIBRATE, isActive ? 1 : 0); }

void HapticManager::ToggleVibrate() { SetIsActive(!IsActive()); }

// An exception leaving a noexcept function ends the program, so the catch-all is required:
// AndroidSDKVersion throws when it cannot parse the system text. Code that calls AndroidVibrate
// directly receives that exception itself.
void HapticManager::DoHaptic(eHapticType type) noexcept {
  try {
    if (!IsActive()) return;
    switch (type) {
      // Falls through on purpose: a selection feels the same as a light impact.
      case eHapticType::SELECTION:
      case eHapticType::LIGHT_IMPACT: AndroidVibrate(_lightDuration, _lightAmplitude); break;
      case eHapticType::MEDIUM_IMPACT: AndroidVibrate(_mediumDuration, _mediumAmplitude); break;
      case eHapticType::HEAVY_IMPACT: AndroidVibrate(_heavyDuration, _heavyAmplitude); break;
      // A repeat of -1 plays the pattern once; in Android's API another value is the index from
      // which it repeats.
      case eHapticType::SUCCESS: AndroidVibrate(Vec(_successPattern), Vec(_successPatternAmplitude), -1); break;
      case eHapticType::WARNING: AndroidVibrate(Vec(_warningPattern), Vec(_warningPatternAmplitude), -1); break;
      case eHapticType::FAILURE: AndroidVibrate(Vec(_failurePattern), Vec(_failurePatternAmplitude), -1); break;
      default: break;
    }
  } catch (...) {
    // Vibration never disturbs play.
  }
}

void HapticManager::DoVibrate() {
  if (IsActive()) {
    engine::Log::Info(std::string(LOG_TAG) + "Standard Vibrate");
    engine::Vibrator::Get().StandardVibrate();
  } else {
    engine::Log::Info(std::string(LOG_TAG) + "Vibrate DISABLED");
  }
}

void HapticManager::AndroidVibrate(int64_t milliseconds) {
  EnsureSetUp();
  AndroidVibrator->Vibrate(static_cast<long>(milliseconds));
}

void HapticManager::AndroidVibrate(int64_t milliseconds, int amplitude) {
  EnsureSetUp();
  // Android has had VibrationEffect, and with it amplitudes, since API level 26. Up to 25 the
  // amplitude is dropped, only the duration is used, and the stored VibrationEffect stays as it
  // was.
  if (AndroidSDKVersion() <= 25) {
    AndroidVibrator->Vibrate(static_cast<long>(milliseconds));
    return;
  }
  EnsureVibrationEffectClass();
  VibrationEffect = AndroidVibrationEffect{true, {static_cast<long>(milliseconds)}, {amplitude}, -1};
  AndroidVibrator->OneShot(VibrationEffect->timings[0], amplitude);
}

void HapticManager::AndroidVibrate(const std::vector<int64_t>& pattern, int repeat) {
  EnsureSetUp();
  if (AndroidSDKVersion() <= 25) {
    AndroidVibrator->VibratePattern(Timings(pattern), repeat);
    return;
  }
  EnsureVibrationEffectClass();
  VibrationEffect = AndroidVibrationEffect{false, Timings(pattern), {}, repeat};
  // The empty amplitude list marks a pattern of timings alone.
  AndroidVibrator->Waveform(VibrationEffect->timings, {}, repeat);
}

void HapticManager::AndroidVibrate(const std::vector<int64_t>& pattern, const std::vector<int>& amplitudes, int repeat) {
  EnsureSetUp();
  if (AndroidSDKVersion() <= 25) {
    AndroidVibrator->VibratePattern(Timings(pattern), repeat);
    return;
  }
  EnsureVibrationEffectClass();
  VibrationEffect = AndroidVibrationEffect{false, Timings(pattern), amplitudes, repeat};
  // Android pairs timings and amplitudes by position, so both lists need the same length.
  AndroidVibrator->Waveform(VibrationEffect->timings, amplitudes, repeat);
}

void HapticManager::AndroidCancelVibrations() {
  EnsureSetUp();
  AndroidVibrator->Cancel();
}

int HapticManager::AndroidSDKVersion() {
  // Reads up to three characters after the first '-': "Android OS 10 / API-29 (...)" yields "29 "
  // and so 29. If parsing throws, the stored value remains -1 and the next call tries again.
  if (_sdkVersion == -1) {
    const std::string os = engine::SystemInfo::operatingSystem();
    const size_t dash = os.find('-');
    if (dash == std::string::npos) throw std::invalid_argument("no '-' in the operating-system text");
    _sdkVersion = ParseLevel(os.substr(dash + 1, 3));
  }
  return _sdkVersion;
}

}  // namespace VeltoEngine
