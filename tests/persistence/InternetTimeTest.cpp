// The internet clock against a real HTTP server on loopback.
#include <httplib.h>

#include <atomic>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/testing/LoopbackHttpServer.h"
#include "persistence/time/InternetTime.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::LogType;
using VeltoEngine::DateTime;
using VeltoEngine::EInitializeType;
using VeltoEngine::InternetTime;
using VeltoEngine::TimeSpan;

constexpr const char* SERVER_DATE = "Tue, 14 Nov 2023 22:13:20 GMT";  // 1700000000 s after the epoch
// The same instant as SERVER_DATE in parsed form. The two constants have to change together,
// because the tests compare a clock that was sent the text with this value.
const DateTime SERVER_TIME = DateTime::Make(2023, 11, 14, 22, 13, 20, VeltoEngine::EDateTimeKind::UTC);

// Sets up a server with one route per kind of answer and drives a clock against it. Two times run
// side by side: the server answers on its own threads in real time, while device time stands still
// unless a test calls Frame or Advance. That is why the tests can compare clock readings for exact
// equality.
class InternetTimeTest : public persistence_test::PersistenceTest {
 protected:
  engine::testing::LoopbackHttpServer http;
  // This and release are references into http, so http has to be declared before them.
  httplib::Server& server = http.server;
  std::atomic<bool>& release = http.release;
  // Atomic, like requests, because the test thread and the server's handler threads both use it.
  std::atomic<bool> switchedToGood{false};
  std::atomic<int> requests{0};
  // However slow the machine, a held answer waits for the test (the cap only
  // keeps a failed test from hanging).
  void HoldUntilReleased() {
    // 24000 waits of 5 ms cap the hold at about 120 s, twice the longest wait in these tests (60
    // s), so the cap cannot be what ends a sync there.
    for (int i = 0; i < 24000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  void SetUp() override {
    PersistenceTest::SetUp();
    const auto dated = [this](const char* name) {
      // The handler keeps the name as a bare pointer, which is sound because the callers pass
      // string literals.
      return [this, name](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_header(name, SERVER_DATE);
        res.set_content("page", "text/html");
      };
    };
    server.Get("/good", dated("Date"));
    server.Get("/lower", dated("date"));
    server.Get("/mixed", dated("dAtE"));
    server.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("no date", "text/plain");
    });
    server.Get("/malformed", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      // Differs from SERVER_DATE only in its zone word, so a refusal can come from nothing else.
      res.set_header("Date", "Tue, 14 Nov 2023 22:13:20 UTC");
    });
    server.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = 503;
      // The date is valid on purpose: only the 503 status gives the clock a reason to reject this
      // answer.
      res.set_header("Date", SERVER_DATE);
    });
    server.Get("/switch", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = switchedToGood ? 200 : 500;
      res.set_header("Date", SERVER_DATE);
    });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      HoldUntilReleased();
      res.set_header("Date", "Wed, 15 Nov 2023 12:00:00 GMT");
    });
    server.Get("/hang", [this](const httplib::Request&, httplib::Response&) {
      ++requests;
      HoldUntilReleased();
    });
    // A dated answer whose body never ends.
    server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_header("Date", SERVER_DATE);
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(16 * 1024, 'x');
        // Stops the stream once the test releases it or a write fails, so the handler does not
        // outlive a client that hung up.
        return !release && sink.write(chunk.data(), chunk.size());
      });
    });
    http.Start();
  }
  void TearDown() override {
    http.Stop();
    PersistenceTest::TearDown();
  }

  std::string Url(const std::string& path) const { return http.Url(path); }

  InternetTime* MakeClock(const std::string& path, EInitializeType initType = EInitializeType::AWAKE,
                          double timeout = 5) {
    engine::GameObject* object = engine::GameObject::Create("clock");
    // The component is added while the object is inactive, so its awake step waits for
    // SetActive(true) below. Otherwise an AWAKE clock could start its first sync before the
    // address, start mode and time-out are set.
    object->SetActive(false);
    InternetTime* clock = object->AddComponent<InternetTime>();
    clock->_timeServerUrl = Url(path);
    clock->_initType = initType;
    clock->_requestTimeoutSecs = timeout;
    object->SetActive(true);
    return clock;
  }

  // Frames without moving the clock until no sync is in flight (the server
  // answers on its own thread, in real time).
  void FinishSyncs(InternetTime* clock, double seconds = 10) {
    // The deadline uses real time, since the manual clock does not move in this loop and would
    // never reach it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // One frame runs before the count is first read, so a sync that starts during that frame is
    // waited for too.
    do {
      Frame(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (clock->_pSyncsInFlight() > 0 && std::chrono::steady_clock::now() < end);
    // A fatal assertion leaves only this helper; the calling test carries on with its next line.
    ASSERT_EQ(clock->_pSyncsInFlight(), 0) << "a sync never ended";
  }
};

TEST_F(InternetTimeTest, ADateHeaderInAnyLetterCaseSetsTheClock) {
  std::vector<engine::Ref<InternetTime>> clocks;
  for (const char* path : {"/good", "/lower", "/mixed"}) {
    SCOPED_TRACE(path);
    InternetTime* clock = MakeClock(path);
    clocks.emplace_back(clock);
    FinishSyncs(clock);
    EXPECT_TRUE(InternetTime::_pHasInternetTime());
    // From the second pass on, this proves the new clock is the one being read: the one before it
    // would now show SERVER_TIME plus 10 s.
    EXPECT_EQ(InternetTime::_pInternetNowUtc(), SERVER_TIME);
    _clock->Advance(10);
    EXPECT_EQ(InternetTime::_pFallbackNowUtc(), SERVER_TIME + TimeSpan::FromSeconds(10));
    EXPECT_EQ(InternetTime::_pFallbackNowUtc()._kind, VeltoEngine::EDateTimeKind::UTC);
  }
  // Each new clock replaced the one before.
  EXPECT_TRUE(log().Contains(LogType::Warning, "[InternetTime] Replacing existing singleton"));
  Frame(0);
  EXPECT_FALSE(clocks[0]);
  EXPECT_FALSE(clocks[1]);
  EXPECT_TRUE(clocks[2]);
}

// The clock needs only the date header: it does not wait for, or take in,
// the body.
TEST_F(InternetTimeTest, TheClockStopsReadingAfterTheHeaders) {
  // The time-out of 30 s is longer than the 10 s wait below, so a clock that read on through the
  // body would still be in flight and fail the test.
  InternetTime* clock = MakeClock("/endless", EInitializeType::AWAKE, 30);
  FinishSyncs(clock, 10);
  EXPECT_TRUE(InternetTime::_pHasInternetTime());
  EXPECT_EQ(InternetTime::_pInternetNowUtc(), SERVER_TIME);
}

TEST_F(InternetTimeTest, AFailedSyncFallsBackToDeviceTimeAndTheClockGoesOnSyncing) {
  for (const char* path : {"/missing", "/malformed", "/error"}) {
    SCOPED_TRACE(path);
    // Without this, a warning from an earlier path could satisfy the check below.
    log().Clear();
    InternetTime* clock = MakeClock(path);
    FinishSyncs(clock);
    EXPECT_TRUE(clock->_pIsInitialised());
    EXPECT_FALSE(InternetTime::_pHasInternetTime());
    EXPECT_TRUE(log().Contains(LogType::Warning, "[InternetTime] GetInternetTime: Error: "));
    EXPECT_EQ(InternetTime::_pFallbackNowUtc(), DateTime::UtcNow());
    // Unlike the fallback reading, this one does not turn to device time: it returns the minimum
    // value and logs the error checked next.
    EXPECT_EQ(InternetTime::_pInternetNowUtc(), DateTime::MinValue());
    EXPECT_TRUE(log().Contains(LogType::Error, "[InternetTime] GetNowUtc: No valid time data"));
  }
  // A failing server that recovers: the next sync, a period after the
  // failed one, switches the clock to server time.
  InternetTime* clock = MakeClock("/switch");
  FinishSyncs(clock);
  EXPECT_FALSE(clock->_pHasValidCachedTimeData());
  switchedToGood = true;
  const int before = requests;
  // FinishSyncs added no device time, so these frames reach 59 s after the failed sync and the
  // single frame below reaches 60 s, when the next sync is due.
  Frames(59, 1.0);
  EXPECT_EQ(requests, before) << "not before the period has passed";
  Frame(1.0);
  FinishSyncs(clock);
  EXPECT_EQ(requests, before + 1);
  EXPECT_TRUE(clock->_pHasValidCachedTimeData());
  EXPECT_EQ(InternetTime::_pInternetNowUtc(), SERVER_TIME);
}

TEST_F(InternetTimeTest, AServerThatNeverAnswersEndsAsAFailedSync) {
  // Frames of zero length do not move the device clock, so the 0.3 s have to run out in real time.
  InternetTime* clock = MakeClock("/hang", EInitializeType::AWAKE, 0.3);
  // The server holds the request until the test ends, so a sync that ends
  // at all was ended by its own time-out.
  FinishSyncs(clock, 60);
  EXPECT_TRUE(clock->_pIsInitialised());
  EXPECT_FALSE(clock->_pHasValidCachedTimeData());
  EXPECT_TRUE(log().Contains(LogType::Warning, "[InternetTime] GetInternetTime: Error: "));
}

// An answer 2 s after the request, carrying 12:00:00, makes the clock read
// 12:00:00 at the device moment 1 s after the request.
TEST_F(InternetTimeTest, ASlowAnswerIsTakenAtTheMidpointOfTheRequest) {
  const DateTime requested = DateTime::UtcNow();
  InternetTime* clock = MakeClock("/slow");
  // Four frames of 0.5 s put 2 s of device time between request and answer, below the 5 s
  // time-out.
  Frames(4, 0.5);
  ASSERT_EQ(clock->_pSyncsInFlight(), 1);
  release = true;
  FinishSyncs(clock);
  ASSERT_TRUE(clock->_pHasValidCachedTimeData());
  EXPECT_EQ(DateTime::UtcNow() - requested, TimeSpan::FromSeconds(2));
  // The midpoint is 1 s back, so 12:00:00 becomes 12:00:01 now. Dating the answer at its arrival
  // would give 12:00:00, and at the request 12:00:02.
  EXPECT_EQ(InternetTime::_pInternetNowUtc(), DateTime::Make(2023, 11, 15, 12, 0, 1));
}

TEST_F(InternetTimeTest, ResumesAfterAPauseResynchronise) {
  InternetTime* clock = MakeClock("/good");
  FinishSyncs(clock);
  const int synced = requests;
  engine::Application::SetPaused(false);  // no pause before: nothing
  Frame(0);
  EXPECT_EQ(requests, synced);
  engine::Application::SetPaused(true);
  engine::Application::SetPaused(false);
  Frame(0);
  FinishSyncs(clock);
  // No device time has passed, so the extra request comes from the resume and not from the
  // periodic sync.
  EXPECT_EQ(requests, synced + 1);
}

TEST_F(InternetTimeTest, TheStartUpJobWaitsAtMostItsTimeout) {
  InternetTime* waiting = MakeClock("/hang", EInitializeType::INIT_FACADE, 30);
  EXPECT_EQ(waiting->_pSyncsInFlight(), 0) << "a start-up job syncs only when the job starts";
  waiting->OnStartInitialising();
  EXPECT_EQ(waiting->_pInitialisationState(), InitialisationState::INITIALISING);
  // At exactly 4 s the job still waits; it finishes only beyond that, at 4.01 s. The job's limit
  // is separate from the request's own time-out of 30 s.
  _clock->Advance(4.0);
  EXPECT_EQ(waiting->OnUpdateInitialising(), InitialisationState::INITIALISING);
  _clock->Advance(0.01);
  EXPECT_EQ(waiting->OnUpdateInitialising(), InitialisationState::FINISHED);
  EXPECT_TRUE(log().Contains(LogType::Warning, "[InternetTime] Initialization timed out after 4 seconds"));

  InternetTime* answered = MakeClock("/good", EInitializeType::INIT_FACADE);
  answered->OnStartInitialising();
  FinishSyncs(answered);
  // Device time did not move, so the job finished because of the answer and not because of its 4 s
  // limit.
  EXPECT_EQ(answered->OnUpdateInitialising(), InitialisationState::FINISHED);

  InternetTime* manual = MakeClock("/good", EInitializeType::MANUAL);
  manual->OnStartInitialising();
  EXPECT_EQ(manual->_pInitialisationState(), InitialisationState::FINISHED);
  Frames(3);
  EXPECT_EQ(manual->_pSyncsInFlight(), 0);
  // The time that the previous clock got from the server does not carry over to the clock that
  // replaces it.
  EXPECT_FALSE(InternetTime::_pHasInternetTime());
}

TEST_F(InternetTimeTest, DeviceTimeOnDemandAndTheDeviceTimeSetting) {
  // The first read makes a clock with the default settings.
  EXPECT_EQ(InternetTime::_pFallbackNowUtc(), DateTime::UtcNow());
  EXPECT_NE(engine::GameObject::Find(InternetTime::ON_DEMAND_OBJECT_NAME), nullptr);
  _clock->SetLocalUtcOffsetMinutes(-90);
  // An offset of -90 minutes is 5400 s behind UTC.
  EXPECT_EQ(InternetTime::_pFallbackNow(), DateTime::UtcNow() - TimeSpan::FromSeconds(5400));
  EXPECT_EQ(InternetTime::_pFallbackToday(), (DateTime::UtcNow() - TimeSpan::FromSeconds(5400)).Date());

  InternetTime* device = MakeClock("/good", EInitializeType::MANUAL);
  // Set after activation and still effective. The clock then reports internet time without any
  // sync, since a MANUAL one starts none by itself.
  device->_useDeviceTime = true;
  EXPECT_TRUE(InternetTime::_pHasInternetTime());
  EXPECT_EQ(InternetTime::_pInternetNowUtc(), DateTime::UtcNow());
}

TEST_F(InternetTimeTest, HttpDatesParseOnlyInTheFixedForm) {
  EXPECT_EQ(InternetTime::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"),
            DateTime::Make(1994, 11, 6, 8, 49, 37, VeltoEngine::EDateTimeKind::UTC));
  EXPECT_EQ(InternetTime::ParseHttpDate(std::string(" ") + SERVER_DATE + " "), SERVER_TIME);
  // Most entries break one rule each: wrong weekday, one-digit day, lower-case month, zone word,
  // hour 24, second 60, trailing text. 31 Feb 2023 would roll over to 3 March, which is a Friday,
  // so the weekday check alone would not catch it. The entries with "Sunday," and with the year
  // last are the two older HTTP date forms, refused as well.
  for (const char* bad : {"Mon, 06 Nov 1994 08:49:37 GMT", "Sun, 6 Nov 1994 08:49:37 GMT",
                          "Sun, 06 nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 UTC",
                          "Fri, 31 Feb 2023 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                          "Sun, 06 Nov 1994 08:49:60 GMT", "Sun, 06 Nov 1994 08:49:37 GMTx",
                          "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", ""})
    EXPECT_EQ(InternetTime::ParseHttpDate(bad), std::nullopt) << bad;
}

}  // namespace
