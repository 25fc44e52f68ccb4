#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "foundation/startup/InitialisationTypes.h"
#include "persistence/time/DateTime.h"

namespace VeltoEngine {

// The application's clock. It asks a web server for the time (a GET of the
// server's root, reading the response's "date" header) and remembers that
// time with the device's UTC time at the midpoint of the request; from then
// on "now" is the server's time plus the device time elapsed since. When no
// sync has succeeded, or device time is chosen, it answers with the device's
// clock. It resynchronises a period of unscaled time after each completed
// sync and after every resume that follows a pause.
class InternetTime final : public engine::Behaviour, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(InternetTime, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[InternetTime] ";
  static constexpr const char* ON_DEMAND_OBJECT_NAME = "InternetTime (on-demand)";
  // The default time server: any public web server whose answers carry a
  // standard "date" header serves.
  static constexpr const char* DEFAULT_TIME_SERVER_URL = "https://www.example.com/";
  static constexpr double DEFAULT_REQUEST_TIMEOUT_SECS = 15.0;

  // Settings of clocks made from now on (a clock made on demand has these).
  static void SetDefaultTimeServerUrl(std::string url);
  static const std::string& DefaultTimeServerUrl();
  static void SetDefaultRequestTimeout(double seconds);

  // Static reads; each first makes the clock when there is none.
  static bool _pHasInternetTime();
  static DateTime _pInternetNowUtc();
  static DateTime _pInternetTodayUtc();
  static DateTime _pInternetNowLocal();
  static DateTime _pInternetTodayLocal();
  static DateTime _pDeviceNowUtc();
  static DateTime _pDeviceTodayUtc();
  static DateTime _pDeviceNowLocal();
  static DateTime _pDeviceTodayLocal();
  static DateTime _pFallbackNowUtc();
  static DateTime _pFallbackTodayUtc();
  static DateTime _pFallbackNowLocal();
  static DateTime _pFallbackTodayLocal();
  static DateTime _pFallbackNow() { return _pFallbackNowLocal(); }
  static DateTime _pFallbackToday() { return _pFallbackTodayLocal(); }

  static InternetTime* _pInstance();

  // The IMF-fixdate form of HTTP dates, "Sun, 06 Nov 1994 08:49:37 GMT",
  // as UTC; the day name must match the date. White space around is allowed.
  static std::optional<DateTime> ParseHttpDate(std::string_view text);

  // Start-up job, driven by the start-up proxy.
  InitialisationState _pInitialisationState() const override { return _initState; }
  void _pInitialisationState(InitialisationState state) override { _initState = state; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override;

  // Settings, set before the component wakes (scene data or tests).
  EInitializeType _initType = EInitializeType::AWAKE;
  bool _useDeviceTime = false;
  float _serverTimeSyncPeriodSecs = 60.0f;
  float _initWaitTimeout = 4.0f;
  std::string _timeServerUrl;
  double _requestTimeoutSecs = 0;

  bool _pIsInitialised() const { return _isInitialised; }
  bool _pHasValidCachedTimeData() const { return _hasValidCachedTimeData; }
  // Syncs started and not yet finished.
  int _pSyncsInFlight() const { return _syncsInFlight; }

  static void ResetForTests();

  InternetTime();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  static InternetTime* _pEnsureInstance();
  DateTime GetNowUtc(bool fallback) const;
  void Init(std::function<void()> onComplete);
  engine::Routine _GetInternetTime(std::function<void()> onComplete);
  void UpdateServerTimeSync(float dt);
  void OnServerTimeSyncComplete() { _serverTimeSyncTimer = _serverTimeSyncPeriodSecs; }

  bool _isInitialised = false;
  float _serverTimeSyncTimer = 0.0f;
  bool _wantServerTimeSync = false;
  bool _hasValidCachedTimeData = false;
  DateTime _cachedDeviceTimeUtc;
  DateTime _cachedServerTimeUtc;
  bool _wasPaused = false;
  InitialisationState _initState = InitialisationState::WAITING_TO_START;
  double _initStartTime = 0.0;
  int _syncsInFlight = 0;
};

}  // namespace VeltoEngine
