#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The device's vibrator. The desktop stand-in records every call so the
// haptics code can be tested; an Android build would talk to the OS service.
class IVibrator {
 public:
  virtual ~IVibrator() = default;
  virtual bool HasVibrator() = 0;
  virtual void OneShot(long milliseconds, int amplitude) = 0;
  virtual void Waveform(const std::vector<long>& timings, const std::vector<int>& amplitudes, int repeat) = 0;
  virtual void Vibrate(long milliseconds) = 0;                             // older devices: duration only
  virtual void VibratePattern(const std::vector<long>& pattern, int repeat) = 0;  // older devices
  virtual void Cancel() = 0;
  virtual void StandardVibrate() = 0;
  // The OS API level the vibrator reports (Android's SDK version).
  virtual int ApiLevel() = 0;
};

class RecordingVibrator final : public IVibrator {
 public:
  struct Call {
    std::string kind;
    std::vector<long> timings;
    std::vector<int> amplitudes;
    int repeat = 0;
  };
  bool HasVibrator() override { return true; }
  void OneShot(long ms, int amplitude) override { _calls.push_back({"OneShot", {ms}, {amplitude}, 0}); }
  void Waveform(const std::vector<long>& t, const std::vector<int>& a, int repeat) override {
    _calls.push_back({"Waveform", t, a, repeat});
  }
  void Vibrate(long ms) override { _calls.push_back({"Vibrate", {ms}, {}, 0}); }
  void VibratePattern(const std::vector<long>& p, int repeat) override { _calls.push_back({"VibratePattern", p, {}, repeat}); }
  void Cancel() override { _calls.push_back({"Cancel", {}, {}, 0}); }
  void StandardVibrate() override { _calls.push_back({"StandardVibrate", {}, {}, 0}); }
  int ApiLevel() override { return _apiLevel; }

  void SetApiLevel(int level) { _apiLevel = level; }
  const std::vector<Call>& calls() const { return _calls; }
  void Clear() { _calls.clear(); }

 private:
  std::vector<Call> _calls;
  int _apiLevel = 30;
};

class Vibrator {
 public:
  // The recording stand-in unless a test or platform installs another.
  static IVibrator& Get();
  // The same vibrator, for holders that keep it.
  static std::shared_ptr<IVibrator> Shared();
  static void Set(std::shared_ptr<IVibrator> vibrator);
  static void Reset();
};

}  // namespace engine
