// The project's screen templates in a running scene, driven headless by
// simulated presses and keys: the first screen from the start-up queue,
// screen changes through animated transitions, the back key, popups on
// pooled flows, the loading screen over a scene load, and the error screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DemoSceneSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Log.h"
#include "engine/input/SimulatedInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/singletons/Facades.h"
#include "persistence/time/InternetTime.h"
#include "shell/scenes/DefaultSceneLoader.h"
#include "shell/screens/ScreenFacade.h"
#include "shell/screens/ScreenFlow.h"
#include "shell/screens/demo/DemoScreen.h"
#include "shell/screens/standard/ErrorScreen.h"
#include "shell/screens/standard/LoadingScreen.h"

namespace {

// Button centres on the 800 x 600 screen (pixels from the bottom left).
constexpr engine::Vector2 kUpper{400, 340};  // Next on A, Back on B
constexpr engine::Vector2 kLower{400, 220};  // Popup on A and B
constexpr engine::Vector2 kClose{400, 230};  // Close on the popup

class ScreenDemoTest : public demoscene::DemoSceneTest {
 protected:
  ScreenFacade* facade = nullptr;
  std::shared_ptr<engine::SimulatedInput> input;

  void SetUp() override {
    DemoSceneTest::SetUp();
    LoadBuild({{"Screens", demoscene::kScreensScene}, {"Level", R"({"objects": [{"name": "LevelRoot"}]})"}});
    input = engine::SimulatedInput::Install();
    facade = Facades<ScreenFacade>::Instance();
    ASSERT_NE(facade, nullptr);
    ASSERT_TRUE(SettleOn("DemoScreenA"));
  }

  std::string Current() const {
    ScreenBase* s = facade->_pCurrentScreen();
    return s ? s->_pScreenName() : std::string("(none)");
  }
  // Runs frames until no transition runs and `name` is current.
  bool SettleOn(const std::string& name, int maxFrames = 180) {
    for (int i = 0; i < maxFrames; ++i) {
      StepFrame();
      if (!facade->_pIsAnyScreenTweening() && Current() == name) return true;
    }
    ADD_FAILURE() << "still on " << Current() << " (tweening " << facade->_pIsAnyScreenTweening() << ")";
    return false;
  }
  void Tap(engine::Vector2 at) {
    input->Tap(at);
    StepFrames(2);
  }
};

TEST_F(ScreenDemoTest, PressesChangeScreensAndTheBackKeyReturns) {
  EXPECT_EQ(facade->_pScreens().size(), 5u);
  Tap(kUpper);  // A's Next
  EXPECT_TRUE(facade->_pIsAnyScreenTweening());
  StepFrames(25);  // mid-transition: B is fading in where A's button was
  ASSERT_TRUE(facade->_pIsAnyScreenTweening());
  Tap(kUpper);  // would be B's Back: input is blocked while the transition runs
  ASSERT_TRUE(SettleOn("DemoScreenB"));
  StepFrames(5);
  EXPECT_EQ(Current(), "DemoScreenB");

  input->KeyPress(engine::EKeyCode::ESCAPE);
  ASSERT_TRUE(SettleOn("DemoScreenA"));
  EXPECT_TRUE(facade->_pMainScreenFlow()->_pHistory().empty());

  Tap(kUpper);
  ASSERT_TRUE(SettleOn("DemoScreenB"));
  Tap(kUpper);  // B's Back button
  ASSERT_TRUE(SettleOn("DemoScreenA"));
}

TEST_F(ScreenDemoTest, APopupShowsOverTheScreenAndClosesByButtonOrBackKey) {
  Tap(kLower);
  ASSERT_TRUE(SettleOn("DemoPopup"));
  EXPECT_EQ(facade->_pActiveScreenFlows().size(), 2u);
  EXPECT_EQ(facade->_pCurrentLocation(), "DemoScreenA.DemoPopup");
  ScreenBase* a = facade->FindScreen("DemoScreenA");
  EXPECT_TRUE(a->_pIsShowing());

  input->KeyPress(engine::EKeyCode::ESCAPE);  // the popup's hook ends its flow
  ASSERT_TRUE(SettleOn("DemoScreenA"));
  EXPECT_EQ(facade->_pActiveScreenFlows().size(), 1u);
  EXPECT_EQ(facade->_pFreeScreenFlowCount(), 3);

  Tap(kLower);
  ASSERT_TRUE(SettleOn("DemoPopup"));
  Tap(kClose);
  ASSERT_TRUE(SettleOn("DemoScreenA"));
  EXPECT_EQ(facade->_pActiveScreenFlows().size(), 1u);
}

TEST_F(ScreenDemoTest, TheLoadingScreenShowsTheLoadsProgressUntilTheSceneIsIn) {
  bool loaded = false;
  facade->ShowScreen("LoadingScreen", true, true, [&] {
    EXPECT_TRUE(DefaultSceneLoader::LoadLevel("Level", true, false, true, [&] { loaded = true; }));
  });
  auto* loading = LoadingScreen::_pInstance();
  ASSERT_NE(loading, nullptr);
  for (int i = 0; i < 120 && !loaded; ++i) StepFrame();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Level");
  StepFrame();
  EXPECT_FLOAT_EQ(loading->_pShownProgress(), 1.0f);
  auto* label = loading->gameObject()->transform()->Find("Progress")->gameObject()->GetComponent<engine::ui::Text>();
  EXPECT_EQ(label->text(), "Loading 100%");
  EXPECT_EQ(Current(), "LoadingScreen");  // the screens live on across the load
}

TEST_F(ScreenDemoTest, TheErrorScreenShowsTheMessageItIsGiven) {
  EXPECT_TRUE(ErrorScreen::ShowError("Could not reach the save store"));
  ASSERT_TRUE(SettleOn("ErrorScreen"));
  EXPECT_EQ(ErrorScreen::_pInstance()->_pMessage(), "Could not reach the save store");
  EXPECT_TRUE(facade->_pMainScreenFlow()->_pHistory().empty());
}

class ScreenDemoBadContentTest : public demoscene::DemoSceneTest {};

TEST_F(ScreenDemoBadContentTest, AMissingTemplateIsNamedAndTheOtherScreensStillLoad) {
  std::string scene = demoscene::kScreensScene;
  const std::string entry = R"({"screenBase": {"template": "DemoScreenB"}})";
  scene.replace(scene.find(entry), entry.size(), R"({"screenBase": {"template": "NoSuchScreen"}})");
  LoadBuild({{"Screens", scene}});
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "no template named 'NoSuchScreen'"));
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  for (int i = 0; i < 60; ++i) StepFrame();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenLoader] ScreenLoader: screensToLoad[1] has no screen template"));
  EXPECT_EQ(facade->_pScreens().size(), 4u);
  ASSERT_NE(facade->_pCurrentScreen(), nullptr);
  EXPECT_EQ(facade->_pCurrentScreen()->_pScreenName(), "DemoScreenA");
}

TEST_F(ScreenDemoBadContentTest, WhenStartUpShowsNoScreenTheErrorScreenSaysWhichJobsDidNotFinish) {
  std::string scene = demoscene::kScreensScene;
  const std::string flag = R"(, "immediatelyShowOnLoad": true)";
  scene.erase(scene.find(flag), flag.size());
  LoadBuild({{"Screens", scene}});
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  for (int i = 0; i < 60; ++i) StepFrame();
  ASSERT_NE(facade->_pCurrentScreen(), nullptr);
  EXPECT_EQ(facade->_pCurrentScreen()->_pScreenName(), "ErrorScreen");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ErrorScreen] The game could not start."));
}

}  // namespace
