/*
 * Keeps one shared clock that derives the current time from a web server's date header. A sync
 * coroutine stores a pair of times, the server's and the device's at the same moment, and reads
 * add the device time elapsed since to the server's. Init runs the first sync from Awake, Start or
 * the start-up job, depending on the init type; once it ends, Update starts later ones when the
 * timer runs out or a resume asks for one. A failed sync leaves the previous pair in use. Static
 * reads go through the shared instance, creating it on demand, and differ in what they answer
 * while no pair exists.
 */
#include "persistence/time/InternetTime.h"

#include <charconv>
#include <cstring>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/text/AsciiText.h"
#include "persistence/serialization/InvariantFormat.h"

ENGINE_REGISTER_TYPE(VeltoEngine::InternetTime) {
  t.Field("_initType", &VeltoEngine::InternetTime::_initType);
  t.Field("_useDeviceTime", &VeltoEngine::InternetTime::_useDeviceTime);
  t.Field("_serverTimeSyncPeriodSecs", &VeltoEngine::InternetTime::_serverTimeSyncPeriodSecs);
  t.Field("_initWaitTimeout", &VeltoEngine::InternetTime::_initWaitTimeout);
  t.Field("_timeServerUrl", &VeltoEngine::InternetTime::_timeServerUrl);
  t.Field("_requestTimeoutSecs", &VeltoEngine::InternetTime::_requestTimeoutSecs);
}

namespace VeltoEngine {

namespace {

// Shared by all clocks: the current instance and the defaults copied into each new clock.
struct State {
  engine::Ref<InternetTime> instance;
  std::string defaultUrl = InternetTime::DEFAULT_TIME_SERVER_URL;
  double defaultTimeout = InternetTime::DEFAULT_REQUEST_TIMEOUT_SECS;
};

// Built on first use, so code running during static initialisation can call it in any order.
State& S() {
  static State state;
  return state;
}

int LocalOffsetMinutes() { return engine::Time::Clock().LocalUtcOffsetMinutes(); }

// The order must match DayOfWeek, 0 for Sunday, because ParseHttpDate compares the index with it.
const char* const DAY_NAMES[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Accepts digits alone, so a sign or a padding space makes the field fail.
bool ReadFixedDigits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

ENGINE_STATIC_RESET("InternetTime", [] { InternetTime::ResetForTests(); });

void InternetTime::ResetForTests() { S() = State{}; }

void InternetTime::SetDefaultTimeServerUrl(std::string url) { S().defaultUrl = std::move(url); }
const std::string& InternetTime::DefaultTimeServerUrl() { return S().defaultUrl; }
void InternetTime::SetDefaultRequestTimeout(double seconds) { S().defaultTimeout = seconds; }

// The defaults are read once, here; changing them later leaves existing clocks as they are.
InternetTime::InternetTime() : _timeServerUrl(S().defaultUrl), _requestTimeoutSecs(S().defaultTimeout) {}

InternetTime* InternetTime::_pInstance() { return S().instance.Get(); }

InternetTime* InternetTime::_pEnsureInstance() {
  if (InternetTime* live = S().instance.Get()) return live;
  // After the quit notifications nothing new is started; reads then fall
  // back to the device clock, as an unsynced new clock would.
  if (engine::Application::hasQuit()) return nullptr;
  // Awake puts the new component into the shared state, which is why the result is read back from
  // there. Its default init type also starts the first sync, but the answer comes later, so a
  // strict read made right now still has no server time.
  engine::GameObject::Create(ON_DEMAND_OBJECT_NAME)->AddComponent<InternetTime>();
  return S().instance.Get();
}

std::optional<DateTime> InternetTime::ParseHttpDate(std::string_view text) {
  text = engine::text::Trim(text, engine::text::SPACE_AND_TAB);
  // "ddd, dd MMM yyyy HH:mm:ss GMT" is exactly 29 characters.
  if (text.size() != 29) return std::nullopt;
  // Names are matched with exact case at fixed columns; -1 marks one that was not found. "Nov" is
  // at index 10 and gives month 11.
  int dayName = -1, month = -1;
  for (int i = 0; i < 7; ++i)
    if (text.substr(0, 3) == DAY_NAMES[i]) dayName = i;
  for (int i = 0; i < 12; ++i)
    if (text.substr(8, 3) == MONTH_NAMES[i]) month = i + 1;
  if (dayName < 0 || month < 0) return std::nullopt;
  // The separators are checked at their columns, so the digit fields below can be read by
  // position: day at 5, year at 12, time at 17, 20 and 23.
  if (text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' || text[19] != ':' ||
      text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!ReadFixedDigits(text, 5, 2, day) || !ReadFixedDigits(text, 12, 4, year) ||
      !ReadFixedDigits(text, 17, 2, hour) || !ReadFixedDigits(text, 20, 2, minute) ||
      !ReadFixedDigits(text, 23, 2, second))
    return std::nullopt;
  DateTime parsed;
  if (!DateTime::TryMake(year, month, day, hour, minute, second, 0, EDateTimeKind::UTC, parsed)) return std::nullopt;
  // Catches a header whose fields are each valid but disagree, such as "Mon" for 06 Nov 1994, a
  // Sunday.
  if (parsed.DayOfWeek() != dayName) return std::nullopt;
  return parsed;
}

// Device time, when chosen, wins over a cached pair. Without either, `fallback` decides between
// the device clock and an error with MinValue.
DateTime InternetTime::GetNowUtc(bool fallback) const {
  if (_useDeviceTime) return DateTime::UtcNow();
  if (_hasValidCachedTimeData) {
    // A constant error in the device clock cancels out. If the server said 12:00:00 when the
    // device showed 11:50:00, a device reading of 11:55:00 gives 12:05:00.
    DateTime now = _cachedServerTimeUtc + (DateTime::UtcNow() - _cachedDeviceTimeUtc);
    now._kind = EDateTimeKind::UTC;
    return now;
  }
  if (fallback) return DateTime::UtcNow();
  engine::Log::Error(std::string(LOG_TAG) + "GetNowUtc: No valid time data");
  return DateTime::MinValue();
}

// Tells whether the strict reads can answer; callers can test it first to avoid the logged error
// and MinValue.
bool InternetTime::_pHasInternetTime() {
  const InternetTime* clock = _pEnsureInstance();
  return clock && (clock->_hasValidCachedTimeData || clock->_useDeviceTime);
}

DateTime InternetTime::_pInternetNowUtc() {
  const InternetTime* clock = _pEnsureInstance();
  if (!clock) {
    engine::Log::Error(std::string(LOG_TAG) + "GetNowUtc: No valid time data");
    return DateTime::MinValue();
  }
  return clock->GetNowUtc(false);
}
DateTime InternetTime::_pInternetTodayUtc() { return _pInternetNowUtc().Date(); }
DateTime InternetTime::_pInternetNowLocal() { return _pInternetNowUtc().ToLocal(LocalOffsetMinutes()); }
DateTime InternetTime::_pInternetTodayLocal() { return _pInternetNowLocal().Date(); }
DateTime InternetTime::_pDeviceNowUtc() { return DateTime::UtcNow(); }
DateTime InternetTime::_pDeviceTodayUtc() { return DateTime::UtcNow().Date(); }
DateTime InternetTime::_pDeviceNowLocal() { return DateTime::Now(); }
DateTime InternetTime::_pDeviceTodayLocal() { return DateTime::Now().Date(); }

// Never fails for lack of a sync: without a clock or a cached pair it gives device time.
DateTime InternetTime::_pFallbackNowUtc() {
  const InternetTime* clock = _pEnsureInstance();
  return clock ? clock->GetNowUtc(true) : DateTime::UtcNow();
}
DateTime InternetTime::_pFallbackTodayUtc() { return _pFallbackNowUtc().Date(); }
DateTime InternetTime::_pFallbackNowLocal() { return _pFallbackNowUtc().ToLocal(LocalOffsetMinutes()); }
DateTime InternetTime::_pFallbackTodayLocal() { return _pFallbackNowLocal().Date(); }

// The newest clock wins and the older one's whole object is destroyed. OnDestroy compares against
// the shared instance, so the old clock's removal cannot clear the new one.
void InternetTime::Awake() {
  InternetTime* previous = S().instance.Get();
  if (previous && previous != this) {
    engine::Log::Warning(std::string(LOG_TAG) + "Replacing existing singleton");
    engine::Destroy(previous->gameObject());
  }
  S().instance = this;
  engine::DontDestroyOnLoad(gameObject());
  if (_initType == EInitializeType::AWAKE) Init(nullptr);
}

void InternetTime::Start() {
  // A replaced clock may still get this call before it is gone, and must not start a sync.
  if (S().instance.Get() == this && _initType == EInitializeType::START) Init(nullptr);
}

void InternetTime::Update() {
  if (S().instance.Get() == this && _isInitialised) UpdateServerTimeSync(engine::Time::unscaledDeltaTime());
}

void InternetTime::OnApplicationPause(bool paused) {
  if (S().instance.Get() != this) return;
  if (paused) {
    // Remembered so that a resume notification without an earlier pause starts nothing. The resume
    // itself just sets a flag, and the next Update starts the request.
    _wasPaused = true;
  } else if (_wasPaused && _isInitialised) {
    _wantServerTimeSync = true;
  }
}

void InternetTime::OnDestroy() {
  if (S().instance.Get() == this) S().instance.Reset();
}

// The completion runs after a failed sync too, so initialised means that the first attempt has
// ended, not that server time is known.
void InternetTime::Init(std::function<void()> onComplete) {
  StartRoutine(_GetInternetTime([this, onComplete = std::move(onComplete)] {
    _isInitialised = true;
    if (onComplete) onComplete();
  }));
}

engine::Routine InternetTime::_GetInternetTime(std::function<void()> onComplete) {
  // A count rather than a flag, since a resume can start a sync while another is still waiting.
  ++_syncsInFlight;
  // Taken before the request is made, so the midpoint covers the whole exchange.
  const DateTime requestTime = DateTime::UtcNow();
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(_timeServerUrl);
  // Bounded: a server that never answers ends as a failed sync.
  if (_requestTimeoutSecs > 0) request->SetTimeout(_requestTimeoutSecs);
  // Only the "date" header is needed: whatever body the server sends is not downloaded.
  request->SetHeadersOnly(true);
  request->Send();
  co_await request;
  if (request->result() != engine::WebRequestResult::Success) {
    engine::Log::Warning(std::string(LOG_TAG) + "GetInternetTime: Error: " + request->error());
  } else {
    const std::optional<std::string> header = request->GetResponseHeader("date");
    const std::optional<DateTime> serverTime = header ? ParseHttpDate(*header) : std::nullopt;
    if (!serverTime) {
      // Handled like a failed request: the cache stays, the next sync is due.
      engine::Log::Warning(std::string(LOG_TAG) + "GetInternetTime: Error: " +
                           (header ? "malformed date header: " + *header : std::string("no date header")));
    } else {
      const DateTime answerTime = DateTime::UtcNow();
      // Negative when the device clock was set back during the request. A value of -3 gives -2,
      // where plain division would give -1; 5 gives 2.
      const int64_t roundTrip = (answerTime - requestTime)._ticks;
      // Half the round trip, rounded down to the clock's resolution.
      const int64_t half = roundTrip >= 0 ? roundTrip / 2 : -((-roundTrip + 1) / 2);
      _cachedDeviceTimeUtc = requestTime + TimeSpan{half};
      _cachedServerTimeUtc = *serverTime;
      _hasValidCachedTimeData = true;
    }
  }
  --_syncsInFlight;
  // Restarts the period after failures as well, so a failed sync is retried one period later. The
  // count and the timer are settled before the caller's completion runs.
  OnServerTimeSyncComplete();
  if (onComplete) onComplete();
}

void InternetTime::UpdateServerTimeSync(float dt) {
  // Zero means the timer is stopped. It stays so from expiry until a sync completes, so a slow
  // request does not cause further periodic ones; with a period of zero or less, just resumes
  // trigger a sync.
  if (_serverTimeSyncTimer > 0) {
    _serverTimeSyncTimer -= dt;
    if (_serverTimeSyncTimer <= 0) {
      _serverTimeSyncTimer = 0;
      _wantServerTimeSync = true;
    }
  }
  if (_wantServerTimeSync) {
    _wantServerTimeSync = false;
    StartRoutine(_GetInternetTime(nullptr));
  }
}

// For other init types the job finishes at once, since their sync is started elsewhere and
// start-up does not wait for it.
void InternetTime::OnStartInitialising() {
  _initStartTime = engine::Time::realtimeSinceStartup();
  _initState = InitialisationState::INITIALISING;
  if (_initType == EInitializeType::INIT_FACADE)
    Init([this] { _initState = InitialisationState::FINISHED; });
  else
    _initState = InitialisationState::FINISHED;
}

InitialisationState InternetTime::OnUpdateInitialising() {
  // Ends the waiting, not the request. With the defaults, start-up goes on after 4 seconds while
  // the request may still answer until its 15 second limit. A timeout of zero or less waits for
  // the sync to end.
  if (_initWaitTimeout > 0 && engine::Time::realtimeSinceStartup() - _initStartTime > _initWaitTimeout) {
    if (_initState != InitialisationState::FINISHED)
      engine::Log::Warning(std::string(LOG_TAG) + "Initialization timed out after " +
                           InvariantFormat::FormatFloat(_initWaitTimeout) + " seconds");
    _initState = InitialisationState::FINISHED;
  }
  return _initState;
}

}  // namespace VeltoEngine
