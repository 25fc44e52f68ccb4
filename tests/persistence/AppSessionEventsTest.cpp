// Play sessions: begin, resume or end-and-begin at every open, across
// restarts on the same data folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/serialization/InvariantFormat.h"
#include "persistence/sessions/AppSessionEvents.h"
#include "persistence/time/DateTime.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::AppOpenCloseEvents;
using VeltoEngine::AppSessionEvents;

class AppSessionEventsTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    Subscribe();
  }
  void TearDown() override {
    AppSessionEvents::ResetForTests();
    PersistenceTest::TearDown();
  }
  // What a scene with the session component does at start-up.
  void Subscribe() {
    AppSessionEvents::_pOnBeginSession().Add([this] { trace.push_back("begin"); });
    AppSessionEvents::_pOnEndSession().Add([this] { trace.push_back("end"); });
    AppSessionEvents::_pOnResumeSession().Add([this] { trace.push_back("resume"); });
  }
  // Quit, stay closed for `closedSeconds`, and start again.
  void RestartAfter(double closedSeconds) {
    engine::Application::NotifyQuit();
    engine::ResetEngine();
    AppSessionEvents::ResetForTests();
    _clock->Advance(closedSeconds);
    PrepareProcess();
    if (!contentPath.empty()) engine::Paths::SetContentPath(contentPath);
    StartUp();
    trace.clear();
    Subscribe();
    Frame(0.0);  // the open comes at once, so the span is exact
  }
  std::vector<std::string> trace;
  std::string contentPath;  // packaged content of the runs after a restart
};

TEST_F(AppSessionEventsTest, TheTemplateSetsTheLongestClosedSpanThatResumes) {
  const std::filesystem::path content = dataFolder() / "content";
  std::filesystem::create_directories(content / "templates");
  std::ofstream(content / "templates" / "AppSessionEvents.template.json", std::ios::binary)
      << R"({"components": [{"type": "AppSessionEvents", "fields": {"_appClosedLengthMaxSecs": 30}}]})";
  contentPath = content.string();
  Frame(0.0);
  // The next runs make the component from the template: 30 seconds, not 600.
  RestartAfter(30.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"resume"}));
  RestartAfter(45.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"end", "begin"}));
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u) << "the template was refused";
}

TEST_F(AppSessionEventsTest, FirstLaunchBeginsOnly) {
  EXPECT_FALSE(AppSessionEvents::_pHasAlreadyBegunNewSession());
  EXPECT_FALSE(AppSessionEvents::_pHasAlreadyResumedOldSession());
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(PreferenceStore::HasKey("SSFC_INS"));
  EXPECT_TRUE(AppSessionEvents::_pHasAlreadyBegunNewSession());
}

TEST_F(AppSessionEventsTest, TheClosedSpanDecidesAcrossRestarts) {
  struct Case {
    double closedSeconds;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{600.0, {"resume"}}, {600.5, {"end", "begin"}}, {10.0, {"resume"}}};
  Frame(0.0);  // whole seconds throughout: the stored close is exact
  for (const Case& c : cases) {
    Frames(60, 1.0);  // a minute of play
    RestartAfter(c.closedSeconds);
    EXPECT_EQ(trace, c.expected) << c.closedSeconds;
  }
}

TEST_F(AppSessionEventsTest, LengthsMoveAtClosesAndNewSessionsOnly) {
  Frame();
  Frames(100, 1.0);
  RestartAfter(5.0);
  const float afterFirstRun = AppSessionEvents::_pEndSessionLength();
  EXPECT_NEAR(afterFirstRun, 100.0f, 1.5f);
  Frames(50, 1.0);
  EXPECT_NEAR(AppSessionEvents::_pSessionLength(), 150.0f, 2.5f);
  const float all = AppSessionEvents::_pAllSessionsLength();
  RestartAfter(3600.0);
  // The switch moves the ended length into the earlier sessions' total.
  EXPECT_EQ(trace, (std::vector<std::string>{"end", "begin"}));
  EXPECT_NEAR(AppSessionEvents::_pAllSessionsLength(), all, 1.5f);
  EXPECT_NEAR(AppSessionEvents::_pSessionLength(), 0.0f, 0.1f);
  EXPECT_NEAR(PreferenceStore::GetFloat("SSFC_PSLN", 0), all, 1.5f);
}

// A device that moves to a time zone ten hours ahead while the game is
// closed for a minute still resumes; one that moves back does not make a
// long break look short.
TEST_F(AppSessionEventsTest, ATimeZoneChangeDoesNotMoveTheClosedSpan) {
  Frame();
  _clock->SetLocalUtcOffsetMinutes(600);
  RestartAfter(60.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"resume"}));
  _clock->SetLocalUtcOffsetMinutes(-600);
  RestartAfter(3600.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"end", "begin"}));
}

// The closed span runs from the last close of any run: a run without the
// session component still stamps its close (in UTC, beside the local
// stamp), so a short break after it resumes the session. A store that has
// only the local stamp measures from that one.
TEST_F(AppSessionEventsTest, TheSpanRunsFromTheLastCloseEvenOfARunWithoutTheComponent) {
  Frame(0.0);
  Frames(60, 1.0);
  engine::Application::NotifyQuit();
  engine::ResetEngine();
  AppSessionEvents::ResetForTests();
  _clock->Advance(30.0);
  PrepareProcess();
  StartUp();  // a run whose scenes hold no session component
  Frame(0.0);
  Frames(7200, 1.0);
  _clock->SetLocalUtcOffsetMinutes(-600);
  RestartAfter(60.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"resume"}));
  EXPECT_EQ(PreferenceStore::GetString("AOCE_ACTU", "").size(), 19u);

  PreferenceStore::DeleteKey("AOCE_ACTU");
  PreferenceStore::SetString(AppOpenCloseEvents::APP_CLOSED_TIME_KEY,
                             VeltoEngine::InvariantFormat::FormatDateTime(VeltoEngine::DateTime::Now()));
  PreferenceStore::Flush();
  engine::ResetEngine();
  AppSessionEvents::ResetForTests();
  _clock->Advance(120.0);
  PrepareProcess();
  StartUp();
  trace.clear();
  Subscribe();
  Frame(0.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"resume"}));
}

TEST_F(AppSessionEventsTest, ASecondComponentIsRefused) {
  Frame();
  engine::LogCapture log;
  engine::GameObject::Create("other")->AddComponent<AppSessionEvents>();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[AppSessionEvents] Singleton instance already exists"));
  Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
}

}  // namespace
