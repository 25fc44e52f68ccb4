/*
 * Checks the display layer in both of its states: headless, where the null renderer stays in
 * place, and with a real OpenGL window. The window tests go through the global Display, Screen,
 * Application and Input state, so the order of steps within a test matters: events pushed to SDL
 * show up in Input after the next StepFrame, and closing the display hands rendering back to the
 * headless backend.
 */
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "tests/engine/RenderGlSupport.h"

namespace {

using namespace engine;

class WindowDisplayTest : public engine::testing::EngineTest {};

TEST_F(WindowDisplayTest, HeadlessWhenAskedSaysSoAndKeepsTheNullRenderer) {
  DisplayOptions options;
  options.mode = EDisplayMode::HEADLESS;
  EXPECT_FALSE(Display::Open(options));
  EXPECT_FALSE(Display::hasWindow());
  EXPECT_TRUE(RenderSystem::isHeadless());
  EXPECT_EQ(RenderSystem::Backend().deviceInfo().name, "Null Device");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the line begins with the prefix.
  EXPECT_EQ(Display::statusLine().rfind(Display::HEADLESS_LOG_PREFIX, 0), 0u) << Display::statusLine();
  EXPECT_TRUE(log().Contains(LogType::Log, "null renderer"));
  Display::Close();  // harmless without a window
}

class WindowOpenTest : public engine::testing::GlWindowTest {};

TEST_F(WindowOpenTest, SleepSettingKeepsTheScreenAwakeOrLeavesItToTheSystem) {
  Screen::SetSleepTimeout(Screen::NEVER_SLEEP);
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
  // The call before this one turned the screen saver off, so this check shows it being turned back
  // on and not just left at its default.
  Screen::SetSleepTimeout(Screen::SYSTEM_SETTING);
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
  Screen::SetSleepTimeout(30);  // a time-out of its own is left to the system here
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
  EXPECT_EQ(Screen::sleepTimeout(), 30);
}

TEST_F(WindowOpenTest, RealWindowSetsTheScreenAndFollowsResolutionRequests) {
  EXPECT_TRUE(Display::hasWindow());
  EXPECT_FALSE(RenderSystem::isHeadless());
  EXPECT_EQ(Display::statusLine().rfind(Display::WINDOW_LOG_PREFIX, 0), 0u) << Display::statusLine();
  EXPECT_NE(Display::statusLine().find("OpenGL"), std::string::npos);
  const GraphicsDeviceInfo device = RenderSystem::Backend().deviceInfo();
  EXPECT_FALSE(device.name.empty());
  // Accepts OpenGL 3.3 or any 4.x, judged by how the version text begins.
  EXPECT_TRUE(device.version.rfind("3.3", 0) == 0 || device.version.rfind("4.", 0) == 0) << device.version;
  EXPECT_GE(device.maxTextureSize, 1024);
  EXPECT_EQ(Screen::width(), WIDTH);
  EXPECT_EQ(Screen::height(), HEIGHT);
  Screen::SetResolution(400, 300, false);
  EXPECT_EQ(Screen::width(), 400);
  EXPECT_EQ(Screen::height(), 300);
  Display::SetTitle("Renamed");
  EXPECT_EQ(Display::title(), "Renamed");
  StepFrames(2);  // events pumped, frames shown
  EXPECT_FALSE(Application::quitRequested());

  // Events in the window's queue are read in the next frame's Input stage.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 10;
  click.button.y = 20;
  ASSERT_EQ(SDL_PushEvent(&click), 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  StepFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // SDL counts y down from the top, Input counts it up from the bottom, and both coordinates go to
  // the pixel's centre. In the 400 x 300 window set above, (10, 20) becomes (10.5, 279.5).
  EXPECT_EQ(Input::mousePosition(), Vector3(10.5f, 300 - 20 - 0.5f, 0));
  EXPECT_TRUE(Application::quitRequested());

  Display::Close();
  EXPECT_FALSE(Display::hasWindow());
  EXPECT_TRUE(RenderSystem::isHeadless());
  StepFrame();  // the frame loop goes on headless
}

}  // namespace
