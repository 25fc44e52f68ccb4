// The application's open and close events, the stamped closed time and
// the all-time open length.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/window/WindowEvents.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::Application;
using engine::PreferenceStore;
using VeltoEngine::AppOpenCloseEvents;
using VeltoEngine::DateTime;
using VeltoEngine::SaveData::SaveDataFacade;

class AppOpenCloseEventsTest : public persistence_test::PersistenceTest {
 protected:
  std::vector<std::string> events;
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    AppOpenCloseEvents::_pOnAppOpen().Add([this] { events.push_back("open"); });
    AppOpenCloseEvents::_pOnAppClose().Add([this] { events.push_back("close"); });
  }
};

TEST_F(AppOpenCloseEventsTest, EachTransitionRaisesOnce) {
  EXPECT_NE(engine::GameObject::Find(AppOpenCloseEvents::OBJECT_NAME), nullptr);
  Frame();
  Frame();
  Application::SetPaused(true);
  Application::SetFocused(false);
  Application::SetPaused(false);
  Frame();
  Application::SetPaused(true);
  Application::NotifyQuit();
  EXPECT_EQ(events, (std::vector<std::string>{"open", "close", "open", "close"}));
}

TEST_F(AppOpenCloseEventsTest, APauseBeforeTheFirstFrameClosesFirstAndTeardownCloses) {
  Application::SetPaused(true);
  Application::SetPaused(false);
  Frame();
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"close", "open"}));
  engine::Destroy(AppOpenCloseEvents::_pInstance());
  Frame();
  EXPECT_EQ(events.back(), "close");
  EXPECT_EQ(AppOpenCloseEvents::_pInstance(), nullptr);
  // A later subscriber brings a new component, which reports its first frame.
  AppOpenCloseEvents::_pOnAppOpen().Add([] {});
  ASSERT_NE(AppOpenCloseEvents::_pInstance(), nullptr);
  Frame();
  EXPECT_EQ(events.back(), "open");
}

TEST_F(AppOpenCloseEventsTest, ASecondComponentIsRefused) {
  engine::GameObject::Create("other")->AddComponent<AppOpenCloseEvents>();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AppOpenCloseEvents] Singleton instance already exists"));
  Frame();
  Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"open"}));
}

TEST_F(AppOpenCloseEventsTest, AHandlerRemovingItselfStillLetsTheOthersRun) {
  int self = 0, after = 0;
  AppOpenCloseEvents::Handler* handler = nullptr;
  AppOpenCloseEvents::Handler h = AppOpenCloseEvents::Handler::FromCallable([&] {
    ++self;
    AppOpenCloseEvents::_pOnAppOpen().Remove(*handler);
  });
  handler = &h;
  AppOpenCloseEvents::_pOnAppOpen().Add(h);
  AppOpenCloseEvents::_pOnAppOpen().Add([&] { ++after; });
  Frame();
  Application::SetPaused(true);
  Application::SetPaused(false);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(after, 2);
}

TEST_F(AppOpenCloseEventsTest, TheOpenLengthLeavesOutTheFrameAfterEachOpen) {
  Frame(0.5);  // the first frame: not counted
  Frame(0.25);
  Frame(0.25);
  EXPECT_FLOAT_EQ(AppOpenCloseEvents::_pAppOpenLength(), 0.5f);
  Application::SetPaused(true);  // the save adds it to the stored length
  EXPECT_FLOAT_EQ(PreferenceStore::GetFloat(AppOpenCloseEvents::SAVED_APP_OPEN_LENGTH_KEY, -1), 0.5f);
  Application::SetPaused(false);
  Frame(100);  // spans the time closed: not counted
  Frame(1);
  EXPECT_FLOAT_EQ(AppOpenCloseEvents::_pAppOpenLength(), 1.5f);
  Restart();
  EXPECT_FLOAT_EQ(AppOpenCloseEvents::_pAppOpenLength(), 1.5f);
}

TEST_F(AppOpenCloseEventsTest, TheClosedTimeIsStampedBeforeTheCloseHandlersAndKeptToTheSecond) {
  EXPECT_FALSE(AppOpenCloseEvents::_pHasAppClosedTime());
  Frame();
  _clock->SetUtcNow(std::chrono::system_clock::from_time_t(1'700'000'000) + std::chrono::milliseconds(250));
  _clock->SetLocalUtcOffsetMinutes(120);
  std::optional<bool> seenInHandler;
  AppOpenCloseEvents::_pOnAppClose().Add([&] { seenInHandler = AppOpenCloseEvents::_pHasAppClosedTime(); });
  Application::SetPaused(true);
  EXPECT_EQ(seenInHandler, true);
  // Local time of the stamp: 2023-11-14 22:13:20 UTC + 2 h, with its fraction in this run.
  _clock->Advance(30);
  EXPECT_NEAR(AppOpenCloseEvents::_pAppClosedTimeSpan().TotalSeconds(), 30.0, 1e-6);
  EXPECT_EQ(PreferenceStore::GetString(AppOpenCloseEvents::APP_CLOSED_TIME_KEY, ""), "11/15/2023 00:13:20");
  Restart();
  EXPECT_NEAR(AppOpenCloseEvents::_pAppClosedTimeSpan().TotalSeconds(), 30.25, 1e-6);
}

// Teardown without a quit (the component destroyed) closes too, and that
// close's save still adds the open time since the last save; a new run
// finds it.
TEST_F(AppOpenCloseEventsTest, TeardownSavesTheOpenTimeSinceTheLastSave) {
  Frame();  // the first frame: not counted
  Frame(0.5);
  Frame(0.25);
  engine::Destroy(AppOpenCloseEvents::_pInstance());
  Frame(0.0);
  ASSERT_EQ(events.back(), "close");
  DropUnflushed();
  EXPECT_FLOAT_EQ(PreferenceStore::GetFloat(AppOpenCloseEvents::SAVED_APP_OPEN_LENGTH_KEY, -1), 0.75f);
  engine::ResetEngine();
  PrepareProcess();
  StartUp();
  EXPECT_FLOAT_EQ(AppOpenCloseEvents::_pAppOpenLength(), 0.75f);
}

// Every way the application stops or pauses makes what was written before
// it durable: the save flushes the store inside the close.
TEST_F(AppOpenCloseEventsTest, PauseMinimiseAndQuitMakeProgressDurable) {
  Frame();
  const std::vector<std::pair<const char*, std::function<void()>>> stops = {
      {"pause", [] { Application::SetPaused(true); }},
      {"minimised window", [] { engine::DispatchWindowEvent({engine::EWindowEventKind::MINIMISED}); }},
      {"focus lost", [] { engine::DispatchWindowEvent({engine::EWindowEventKind::FOCUS_LOST}); }},
      {"quit", [] { Application::NotifyQuit(); }},
  };
  int level = 0;
  for (const auto& [name, stop] : stops) {
    SCOPED_TRACE(name);
    SaveDataFacade::SetInt("LEVEL_INDEX", ++level);
    VeltoEngine::PlayerPrefsUtils::SetBool("FLC_HDFL", true);
    stop();
    DropUnflushed();
    EXPECT_EQ(PreferenceStore::GetInt("LEVEL_INDEX", 0), level);
    EXPECT_EQ(PreferenceStore::GetInt("FLC_HDFL", 0), 1);
    engine::DispatchWindowEvent({engine::EWindowEventKind::RESTORED});
    engine::DispatchWindowEvent({engine::EWindowEventKind::FOCUS_GAINED});
    Application::SetPaused(false);
    Frame();
  }
}

}  // namespace
