// The developer tools the game gets with --debug-tools, put together from
// the shipped templates into the kept scene.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "debug/logfile/DebugLogSerializer.h"
#include "debug/menu/VeltoDebugMenuManager.h"
#include "debug/popup/DebugLogPopup.h"
#include "debug/popup/DebugLogPopupController.h"
#include "debug/setup/DebugToolsSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/EventSystem.h"

namespace {

using VeltoEngine::DebugTools::DebugLogPopup;
using VeltoEngine::DebugTools::DebugLogPopupController;
using VeltoEngine::DebugTools::InstallDebugTools;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DebugToolsSetupTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Screen::SetResolution(1280, 768, false);
    // The game's scenes have one; the menu blocks the game's UI through it.
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  }
};

TEST_F(DebugToolsSetupTest, TheKeptSceneHoldsTheMenuTheLogFileAndTheErrorPopup) {
  engine::GameObject* tools = InstallDebugTools();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->IsKeptAcrossLoads());

  VeltoDebugMenuManager* menu = tools->GetComponent<VeltoDebugMenuManager>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(VeltoDebugMenuManager::_pInstance(), menu);
  EXPECT_TRUE(menu->_launchInputsEnabled);
  EXPECT_FALSE(menu->_pIsShowing());

  DebugLogSerializer* logFile = tools->GetComponent<DebugLogSerializer>();
  ASSERT_NE(logFile, nullptr);
  EXPECT_TRUE(logFile->_pIsOpen());

  DebugLogPopup* popup = DebugLogPopup::_pInstance();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject()->IsKeptAcrossLoads());
  EXPECT_EQ(DebugLogPopupController::_pPopup(), popup);

  // F12 opens the menu.
  StepFrame();
  engine::Input::Feed().KeyDown(engine::EKeyCode::F12);
  StepFrame();
  EXPECT_TRUE(menu->_pIsShowing());
  menu->ExitAllMenus();
  engine::Input::Feed().ReleaseAll();
  StepFrame();

  // An error from the engine log reaches the file and, through the
  // controller the frames step, the popup.
  engine::Log::Error("tools wired");
  // The hash runs on a worker thread: polled as frames would, until it answers.
  for (int i = 0; i < 10000 && !popup->_pIsShowing(); ++i) {
    StepFrame();
    if (!popup->_pIsShowing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(popup->_pIsShowing());
  EXPECT_EQ(popup->_conditionText->text(), "tools wired");
  popup->OnOkButtonPressed();
  StepFrame();  // the file is flushed after the frame's updates
  EXPECT_NE(ReadAll(DebugLogSerializer::_sLogFilePath()).find("tools wired\r\n"), std::string::npos);
}

}  // namespace
