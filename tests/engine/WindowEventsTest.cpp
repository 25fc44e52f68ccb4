/*
 * Feeds hand-made SDL events through the two steps of window input: TranslateSdlEvent turns one
 * into an engine event, or into nothing when it is to be dropped, and DispatchWindowEvent passes
 * the result on to Application, Screen or Input. Pause, focus, size and quit take effect at
 * dispatch, while pointer and key changes are read from Input after the next StepFrame. No real
 * window is needed, since the sizes come from a fixed WindowMetrics. The last test checks the
 * arithmetic and the choice of rate in FrameLimiter.
 */
#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"
#include "engine/window/FrameLimiter.h"
#include "engine/window/WindowEvents.h"

namespace {

using namespace engine;

class WindowEventsTest : public engine::testing::EngineTest {
 protected:
  // A 320 x 240 window drawn at twice its size (a high-density screen).
  const WindowMetrics metrics{320, 240, 640, 480};
};

// The event is zeroed first, so its mouse id is 0 and it counts as a real mouse, not as one SDL
// makes up from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event WindowChange(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST_F(WindowEventsTest, MouseBecomesThePointerInScreenPixelsFromTheBottomLeft) {
  auto down = TranslateSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0), metrics);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, EWindowEventKind::POINTER_DOWN);
  EXPECT_EQ(down->button, 0);
  EXPECT_EQ(down->position, Vector2(0.5f, 479.5f));  // the top-left pixel's centre
  // SDL's right button becomes button 1. The position is doubled and flipped: x = 160 * 2 + 0.5 =
  // 320.5 and y = 480 - 120 * 2 - 0.5 = 239.5.
  auto up = TranslateSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 160, 120), metrics);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, EWindowEventKind::POINTER_UP);
  EXPECT_EQ(up->button, 1);
  EXPECT_EQ(up->position, Vector2(320.5f, 239.5f));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 319;
  move.motion.y = 239;
  // The last window pixel, (319, 239), gives x = 638 + 0.5 and y = 480 - 478 - 0.5 = 1.5.
  EXPECT_EQ(TranslateSdlEvent(move, metrics)->position, Vector2(638.5f, 1.5f));
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  // SDL gives finger positions as fractions of the window, so they scale by the drawn size with no
  // half-pixel shift: 0.25 * 640 = 160 and 480 - 0.25 * 480 = 360.
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  auto touch = TranslateSdlEvent(finger, metrics);
  EXPECT_EQ(touch->kind, EWindowEventKind::TOUCH_DOWN);
  EXPECT_EQ(touch->touchId, 7);
  EXPECT_EQ(touch->position, Vector2(160, 360));
}

TEST_F(WindowEventsTest, KeysGetLowerCaseNamesAndBothBackKeysAreEscape) {
  struct Case {
    SDL_Keycode key;
    const char* name;
    bool back;
  };
  const std::vector<Case> cases = {
      {SDLK_ESCAPE, "escape", true}, {SDLK_AC_BACK, "escape", true}, {SDLK_PAGEUP, "page up", false},
      {SDLK_PAGEDOWN, "page down", false}, {SDLK_r, "r", false},      {SDLK_F12, "f12", false},
      {SDLK_7, "7", false},          {SDLK_SPACE, "space", false},
  };
  for (const Case& c : cases) {
    auto e = TranslateSdlEvent(Key(SDL_KEYDOWN, c.key), metrics);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->kind, EWindowEventKind::KEY_DOWN);
    EXPECT_EQ(e->key, c.name);
    EXPECT_EQ(e->isBackKey, c.back) << c.name;
  }
  EXPECT_FALSE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_r, true), metrics));  // held-key repeats
  EXPECT_EQ(TranslateSdlEvent(Key(SDL_KEYUP, SDLK_r), metrics)->kind, EWindowEventKind::KEY_UP);
}

TEST_F(WindowEventsTest, WindowCloseQuitsAndMinimiseOrFocusLossPausesUntilBothAreBack) {
  std::vector<bool> pauses, focus;
  Application::pauseChanged().Add([&](bool p) { pauses.push_back(p); });
  Application::focusChanged().Add([&](bool f) { focus.push_back(f); });
  // A failed ASSERT leaves only this lambda, not the test, but it does keep an empty event from
  // being dereferenced.
  auto dispatch = [&](const SDL_Event& e) {
    auto w = TranslateSdlEvent(e, metrics);
    ASSERT_TRUE(w);
    DispatchWindowEvent(*w);
  };
  dispatch(WindowChange(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(Application::isPaused());
  dispatch(WindowChange(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(focus.empty());
  dispatch(WindowChange(SDL_WINDOWEVENT_RESTORED));
  EXPECT_TRUE(Application::isPaused());  // still out of focus
  dispatch(WindowChange(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_FALSE(Application::isPaused());
  // Four window events give only two pause changes: losing focus while already minimised reports
  // nothing new, and being restored does not resume while focus is still away.
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));

  dispatch(WindowChange(SDL_WINDOWEVENT_SIZE_CHANGED));
  // The screen takes the drawn size from the metrics, 640 x 480, not the window's 320 x 240.
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_EQ(Screen::height(), 480);

  EXPECT_FALSE(Application::quitRequested());
  dispatch(WindowChange(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(WindowEventsTest, PointerAndKeyEventsReachInputInTheNextFrame) {
  // Unlike a strict dispatch, this one passes over events that translate to nothing.
  auto dispatch = [&](const SDL_Event& e) {
    if (auto w = TranslateSdlEvent(e, metrics)) DispatchWindowEvent(*w);
  };
  dispatch(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 40));
  dispatch(Key(SDL_KEYDOWN, SDLK_AC_BACK, false, SDL_SCANCODE_AC_BACK));
  StepFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // (100, 40) in window units is 200 + 0.5 across and 480 - 80 - 0.5 = 399.5 up.
  EXPECT_EQ(Input::mousePosition(), Vector3(200.5f, 399.5f, 0));
  EXPECT_TRUE(Input::GetKeyDown(EKeyCode::ESCAPE));
  EXPECT_FALSE(Application::quitRequested());  // Escape is the back key, not a quit

  // Mouse events the window library makes up from a finger are dropped: the
  // finger itself drives the pointer.
  SDL_Event fake = MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0);
  // SDL marks the mouse events it makes from touches with this id; letting them through would move
  // the pointer twice for one finger.
  fake.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(TranslateSdlEvent(fake, metrics));

  // Losing focus lets go of what was held.
  dispatch(WindowChange(SDL_WINDOWEVENT_FOCUS_LOST));
  StepFrame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetKey(EKeyCode::ESCAPE));
}

// A scripted run in a window (the level runner) is driven by its simulated
// source alone: the desktop's pointer and focus changes (other windows on a
// shared display) neither move the pointer nor let go of a held button.
TEST_F(WindowEventsTest, IgnoredDeviceInputLeavesAScriptedDragAlone) {
  auto dispatch = [&](const SDL_Event& e) {
    if (auto w = TranslateSdlEvent(e, metrics)) DispatchWindowEvent(*w);
  };
  Input::SetDeviceInputIgnored(true);
  // The simulated source writes to the feed directly, so the switch that drops device input does
  // not stop it.
  Input::Feed().PointerMoved({10, 10});
  Input::Feed().MouseButtonDown(0);
  StepFrame();
  // The button must be held here, or the check after the foreign button-up would prove nothing.
  ASSERT_TRUE(Input::GetMouseButton(0));
  dispatch(WindowChange(SDL_WINDOWEVENT_FOCUS_LOST));
  dispatch(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 40));
  StepFrame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(10, 10, 0));
  // Ignoring device input covers the focus loss as well, so the run is not paused by it.
  EXPECT_FALSE(Application::isPaused());

  // Without the switch the same events reach the input as the player's.
  Input::SetDeviceInputIgnored(false);
  // The button is still held from the scripted press, so the same release that was ignored above
  // now lets go of it.
  dispatch(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 40));
  StepFrame();
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(WindowEventsTest, FrameLimiterWaitsOutTheRestOfTheFramePeriod) {
  struct Case {
    int fps;
    double elapsed;
    double wait;
  };
  const std::vector<Case> cases = {
      {60, 0.0, 1.0 / 60}, {60, 0.010, 1.0 / 60 - 0.010}, {60, 0.020, 0.0},
      {300, 0.001, 1.0 / 300 - 0.001}, {0, 0.0, 0.0}, {-1, 0.0, 0.0},
  };
  // The wait is the frame period less the time already used, and not below zero: at 60 fps a
  // period is about 16.7 ms, so 10 ms used leaves about 6.7 ms and 20 ms used leaves none. Rates
  // of 0 and -1 give no wait.
  for (const Case& c : cases) EXPECT_NEAR(FrameLimiter::SecondsToWait(c.fps, c.elapsed), c.wait, 1e-12);

  EXPECT_EQ(FrameLimiter::EffectiveTargetFps(), 60);  // unset
  Application::SetTargetFrameRate(300);
  EXPECT_EQ(FrameLimiter::EffectiveTargetFps(), 300);
  // A paused application drops to 10 frames a second even though 300 were asked for.
  Application::SetPaused(true);
  EXPECT_EQ(FrameLimiter::EffectiveTargetFps(), 10);
}

}  // namespace
