#include "shell/haptics/HapticManager.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/device/SystemInfo.h"
#include "engine/device/Vibrator.h"
#include "engine/platform/PreferenceStore.h"

namespace VeltoEngine {

namespace {
int sSdkVersion = -1;  // -1 until read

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
  size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (i == end) throw std::invalid_argument("no API level");
  int value = 0;
  for (size_t k = i; k < end; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) throw std::invalid_argument("API level is not a number");
    value = value * 10 + (text[k] - '0');
  }
  return value;
}
}  // namespace

ENGINE_STATIC_RESET("VeltoEngine.HapticManager", [] { sSdkVersion = -1; });

void HapticManager::ResetForTests() { sSdkVersion = -1; }

bool HapticManager::IsActive() {
  return engine::PreferenceStore::GetInt(PREFS_KEY_VIBRATE, IS_DEFAULT_ON ? 1 : 0) == 1;
}

void HapticManager::SetIsActive(bool isActive) { engine::PreferenceStore::SetInt(PREFS_KEY_VIBRATE, isActive ? 1 : 0); }

void HapticManager::ToggleVibrate() { SetIsActive(!IsActive()); }

void HapticManager::DoHaptic(eHapticType type) noexcept {
  try {
    if (!IsActive()) return;
    switch (type) {
      case eHapticType::SELECTION:
      case eHapticType::LIGHT_IMPACT: AndroidVibrate(_lightDuration, _lightAmplitude); break;
      case eHapticType::MEDIUM_IMPACT: AndroidVibrate(_mediumDuration, _mediumAmplitude); break;
      case eHapticType::HEAVY_IMPACT: AndroidVibrate(_heavyDuration, _heavyAmplitude); break;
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

void HapticManager::AndroidVibrate(int64_t milliseconds) { engine::Vibrator::Get().Vibrate(static_cast<long>(milliseconds)); }

void HapticManager::AndroidVibrate(int64_t milliseconds, int amplitude) {
  if (AndroidSDKVersion() <= 25) {
    engine::Vibrator::Get().Vibrate(static_cast<long>(milliseconds));
  } else {
    engine::Vibrator::Get().OneShot(static_cast<long>(milliseconds), amplitude);
  }
}

void HapticManager::AndroidVibrate(const std::vector<int64_t>& pattern, int repeat) {
  if (AndroidSDKVersion() <= 25) {
    engine::Vibrator::Get().VibratePattern(Timings(pattern), repeat);
  } else {
    engine::Vibrator::Get().Waveform(Timings(pattern), {}, repeat);
  }
}

void HapticManager::AndroidVibrate(const std::vector<int64_t>& pattern, const std::vector<int>& amplitudes, int repeat) {
  if (AndroidSDKVersion() <= 25) {
    engine::Vibrator::Get().VibratePattern(Timings(pattern), repeat);
  } else {
    engine::Vibrator::Get().Waveform(Timings(pattern), amplitudes, repeat);
  }
}

void HapticManager::AndroidCancelVibrations() { engine::Vibrator::Get().Cancel(); }

int HapticManager::AndroidSDKVersion() {
  if (sSdkVersion == -1) {
    const std::string os = engine::SystemInfo::operatingSystem();
    const size_t dash = os.find('-');
    if (dash == std::string::npos) throw std::invalid_argument("no '-' in the operating-system text");
    sSdkVersion = ParseLevel(os.substr(dash + 1, 3));
  }
  return sSdkVersion;
}

}  // namespace VeltoEngine
