// Timed events: countdowns against the wall clock that survive restarts.
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/time/TimedEventController.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::ITimedEvent;
using VeltoEngine::TimedEventController;
using VeltoEngine::TimeSpan;

// The tests drive the controller through its static functions, so the three interface hooks stay
// empty and the id alone ties an Offer to its event. A new Offer with the same id, such as the
// "e0" built after a restart, reaches the same stored event.
class Offer : public ITimedEvent {
 public:
  explicit Offer(std::string id) : _id(std::move(id)) {}
  std::string _pTimedEventId() const override { return _id; }
  void StartTimedEvent(ITimedEvent&, double) override {}
  void RegisterTimedEvent(ITimedEvent&, const VeltoEngine::DOnTimedEventComplete&) override {}
  void UnRegisterTimedEvent(ITimedEvent&) override {}

 private:
  std::string _id;
};

// The controller's state is static and outlives a fixture object, so TearDown clears it before the
// base class takes down its own set-up. Otherwise a callback that captured a finished test's
// locals could stay registered.
class TimedEventControllerTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    Frame(0.0);
  }
  void TearDown() override {
    TimedEventController::ResetForTests();
    PersistenceTest::TearDown();
  }
  // Plays a closed game within one process: the static state is dropped so that events must come
  // back from the store, and the clock moves on before the first new frame. Frame(0.0) runs a
  // frame without letting time pass.
  void RestartAfter(double closedSeconds) {
    Restart();
    TimedEventController::ResetForTests();
    _clock->Advance(closedSeconds);
    Frame(0.0);
  }
  Offer offer{"offer"};
  std::vector<std::string> trace;
};

TEST_F(TimedEventControllerTest, ARegisteredEventCompletesInTheFrameItsExpiryIsReached) {
  TimedEventController::RegisterTimedEvent(offer, [&] { trace.push_back("complete"); });
  // The owner's callback and the any-end event write to one trace, so the comparison below also
  // fixes their order: the owner hears first.
  TimedEventController::_pEventSystem()._OnAnyEventEnd.Add([&](const std::string& id) { trace.push_back("end " + id); });
  TimedEventController::StartEvent(offer, 60.0);
  Frame(59.0);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(TimedEventController::GetRemainingTimeFormatted(offer), "1s");
  // 59 s and 1 s add up to exactly 60 s, so a remaining time of zero already counts as expired.
  Frame(1.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"complete", "end offer"}));
  EXPECT_FALSE(TimedEventController::IsEventActive(offer));
  EXPECT_EQ(TimedEventController::GetRemainingTimeFormatted(offer), "0s");
}

TEST_F(TimedEventControllerTest, WithoutACallbackAnEventStaysActivePastItsExpiry) {
  TimedEventController::StartEvent(offer, 10.0);
  Frame(15.0);
  // With no callback registered the expiry is not acted on: the event goes on counting below zero,
  // 10 - 15 = -5 s, instead of ending with nobody told.
  EXPECT_TRUE(TimedEventController::IsEventActive(offer));
  EXPECT_EQ(TimedEventController::GetRemainingTimeFormatted(offer), "-5s");
}

TEST_F(TimedEventControllerTest, AddAndDeductOnAnEventThatIsNotRunning) {
  // Deducting from an event that is not running leaves it stopped, while adding starts it with the
  // added time as its whole length: 120 s, then 120 - 60 = 60 s.
  TimedEventController::DeductFromEventTime(offer, 30.0);
  EXPECT_FALSE(TimedEventController::IsEventActive(offer));
  TimedEventController::AddToEventTime(offer, 120.0);
  EXPECT_TRUE(TimedEventController::IsEventActive(offer));
  EXPECT_EQ(TimedEventController::GetRemainingTimeFormatted(offer), "2m");
  TimedEventController::DeductFromEventTime(offer, 60.0);
  EXPECT_EQ(TimedEventController::GetRemainingTimeFormatted(offer), "1m");
}

TEST_F(TimedEventControllerTest, ForceFinishedOnlyActsOnARunningEvent) {
  int completions = 0;
  TimedEventController::RegisterTimedEvent(offer, [&] { ++completions; });
  TimedEventController::ForceEventFinished(offer);
  EXPECT_EQ(completions, 0);
  TimedEventController::StartEvent(offer, 3600.0);
  // No frame runs between this call and the check, so the callback has to come from within the
  // call itself.
  TimedEventController::ForceEventFinished(offer);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(TimedEventController::EditorGetStats()._expired, 1);
}

// The event runs out while the game is closed and while the device moves to
// another time zone: after the restart the owner registers again and is
// told at the next frame; another event keeps its exact remaining time.
TEST_F(TimedEventControllerTest, EventsSurviveARestartAndATimeZoneChange) {
  Offer later("later");
  TimedEventController::StartEvent(offer, 100.0);
  TimedEventController::StartEvent(later, 7200.0);
  _clock->SetLocalUtcOffsetMinutes(-300);
  RestartAfter(200.0);
  EXPECT_NE(PreferenceStore::GetString("TEC_D").find("\"_eventItems\":[{\"_id\":\"offer\",\"_expiryDateTimeStr\":"),
            std::string::npos);
  int completions = 0;
  TimedEventController::RegisterTimedEvent(offer, [&] { ++completions; });
  EXPECT_TRUE(TimedEventController::IsEventActive(later));
  // 7200 - 200 = 7000 s, compared in ticks so that even a fraction of a second lost in storing
  // would show. As text that is 3600 s + 56 * 60 s + 40 s.
  EXPECT_EQ(TimedEventController::GetRemaingEventTime(later)._ticks, TimeSpan::FromSeconds(7000.0)._ticks);
  EXPECT_EQ(TimedEventController::GetRemainingTimeFormatted(later), "1h 56m 40s");
  Frame(0.0);
  EXPECT_EQ(completions, 1);
}

// Older stores hold expiries as local time in the device's culture form.
// They read as local time (here two hours ahead of UTC), so the remaining
// time is what it was; the next save stores them in the UTC form, which a
// later change of time zone no longer moves.
TEST_F(TimedEventControllerTest, ExpiriesStoredAsLocalTextReadAsLocalTime) {
  struct Case {
    // Both the 24-hour and the AM/PM form occur. 12:30 AM has to read as 00:30 and 12:00 PM as
    // noon.
    const char* stored;
    // Measured from 16:00:00 local: 18:05:09 is 7509 s ahead, while noon is four hours past and
    // stays negative.
    double remainingSecs;
    // The local time less the two-hour offset, which can change the day: 00:30 on the 5th becomes
    // 22:30 on the 4th.
    const char* written;
  };
  // Now: 2023-07-04 14:00:00 UTC, 16:00:00 local.
  const Case cases[] = {{"07/04/2023 18:05:09", 2 * 3600 + 5 * 60 + 9, "2023-07-04T16:05:09Z"},
                        {"7/4/2023 6:05:09 PM", 2 * 3600 + 5 * 60 + 9, "2023-07-04T16:05:09Z"},
                        {"7/5/2023 12:30:00 AM", 8 * 3600 + 30 * 60, "2023-07-04T22:30:00Z"},
                        {"7/4/2023 12:00:00 PM", -4 * 3600, "2023-07-04T10:00:00Z"}};
  std::string items;
  for (size_t i = 0; i < std::size(cases); ++i)
    items += std::string(i ? "," : "") + "{\"_id\":\"e" + std::to_string(i) + "\",\"_expiryDateTimeStr\":\"" +
             cases[i].stored + "\",\"_hasExpired\":false,\"_isActive\":true}";
  PreferenceStore::SetString("TEC_D", "{\"_eventItems\":[" + items + "]}");
  PreferenceStore::Flush();
  // The clock and the offset are set before the restart because local text gets its meaning from
  // the offset in force when it is read.
  _clock->SetUtcNow(std::chrono::system_clock::from_time_t(1'688'479'200));
  _clock->SetLocalUtcOffsetMinutes(120);
  RestartAfter(0.0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    Offer event("e" + std::to_string(i));
    // No frame runs between this registration and the save below, so e3, already four hours past
    // its expiry, is not completed and its negative remaining time can still be read and stored.
    TimedEventController::RegisterTimedEvent(event, [] {});
    EXPECT_EQ(TimedEventController::GetRemaingEventTime(event).TotalSeconds(), cases[i].remainingSecs)
        << cases[i].stored;
  }
  VeltoEngine::SaveData::SaveDataFacade::Save();
  const std::string stored = PreferenceStore::GetString("TEC_D");
  for (const Case& c : cases)
    EXPECT_NE(stored.find(std::string("\"_expiryDateTimeStr\":\"") + c.written + "\""), std::string::npos)
        << stored;

  // The offset moves by seven hours, from +2 to -5. Had 16:05:09Z been read as local time, e0
  // would now end five hours later; its remaining time must still be 7509 s.
  _clock->SetLocalUtcOffsetMinutes(-300);
  RestartAfter(0.0);
  Offer first("e0");
  TimedEventController::RegisterTimedEvent(first, [] {});
  EXPECT_EQ(TimedEventController::GetRemaingEventTime(first).TotalSeconds(), cases[0].remainingSecs);
}

TEST_F(TimedEventControllerTest, DamagedStoredTextKeepsWhatCanBeRead) {
  PreferenceStore::SetString("TEC_D",
                             "{\"_eventItems\":[{\"_id\":\"bad\",\"_expiryDateTimeStr\":\"31.12.2030\","
                             "\"_hasExpired\":false,\"_isActive\":true},{\"_id\":\"offer\",\"_expiryDateTimeStr\":"
                             "\"01/01/2099 00:00:00\",\"_hasExpired\":false,\"_isActive\":true}]}");
  PreferenceStore::Flush();
  RestartAfter(0.0);
  // The capture starts after the restart and its frame, so the error has to appear during the
  // registration below, the controller's first use by this test since the reset.
  engine::LogCapture log;
  TimedEventController::RegisterTimedEvent(offer, [] {});
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "unreadable expiry: bad"));
  EXPECT_EQ(TimedEventController::EditorGetStats()._registered, 1);
  EXPECT_TRUE(TimedEventController::IsEventActive(offer));
  // An index past the end gives an empty result rather than a failure.
  EXPECT_FALSE(TimedEventController::EditorGetEventIdByIndex(5));
}

TEST(TimeSpanFormattedString, ShortTexts) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Units that are zero are skipped ("2h 5s"), and the first row shows no seconds beside its days.
  // Fractions are cut off, so 0.5 s reads "0s", and in a negative span each shown unit carries its
  // own minus sign.
  const Case cases[] = {{86400 + 2 * 3600 + 3 * 60 + 4, "1d 2h 3m"}, {2 * 3600 + 5, "2h 5s"}, {45, "45s"},
                        {180, "3m"},  {0.5, "0s"}, {-5, "-5s"}, {-(3600 + 1), "-1h -1s"}, {3 * 86400, "3d"}};
  for (const Case& c : cases)
    EXPECT_EQ(TimedEventController::TimeSpanFormattedString(TimeSpan::FromSeconds(c.seconds)), c.text) << c.seconds;
}

}  // namespace
