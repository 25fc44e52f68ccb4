/*
 * Carries SDL events to the engine in two steps. TranslateSdlEvent turns an event into a
 * WindowEvent, or nothing if it is of no interest, without touching engine state.
 * DispatchWindowEvent then acts on quit, pause, focus and size itself and leaves the rest to
 * ForwardToInput. The pause reasons in PauseState are the state shared between events.
 */
#include "engine/window/WindowEvents.h"

#include <SDL.h>

#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/StaticReset.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
// Two separate reasons to be paused. If a window is minimised and also loses focus, restoring it
// clears only the first, and the application stays paused until focus returns.
struct PauseState {
  bool minimised = false;
  bool focusLost = false;
};
PauseState& P() {
  static PauseState state;
  return state;
}

std::string KeyName(SDL_Keycode key) {
  switch (key) {
    // Android's back key shares its name with escape.
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "escape";
    case SDLK_PAGEUP: return "page up";
    case SDLK_PAGEDOWN: return "page down";
    case SDLK_RETURN: return "return";
    case SDLK_KP_ENTER: return "enter";
    case SDLK_SPACE: return "space";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_TAB: return "tab";
    case SDLK_DELETE: return "delete";
    case SDLK_HOME: return "home";
    case SDLK_END: return "end";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_LSHIFT: return "left shift";
    case SDLK_RSHIFT: return "right shift";
    case SDLK_LCTRL: return "left ctrl";
    case SDLK_RCTRL: return "right ctrl";
    case SDLK_LALT: return "left alt";
    case SDLK_RALT: return "right alt";
    default: break;
  }
  // The F1 to F12 codes are consecutive, so F5 gives 4 + 1 = "f5".
  if (key >= SDLK_F1 && key <= SDLK_F12) return "f" + std::to_string(key - SDLK_F1 + 1);
  // SDL's codes for letters and digits are their ASCII values, lower case for letters, so the code
  // itself is the name.
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return std::string(1, static_cast<char>(key));
  std::string name = SDL_GetKeyName(key);
  // The cast to unsigned char matters for names with non-ASCII bytes: tolower is undefined for
  // negative values other than EOF.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Window coordinates (points, y down) to the centre of the screen pixel
// under them (y up).
Vector2 ToScreen(float x, float y, const WindowMetrics& m) {
  // A window size of zero gives a scale of 1 instead of a division by zero.
  const float sx = m.windowWidth > 0 ? static_cast<float>(m.drawableWidth) / static_cast<float>(m.windowWidth) : 1.0f;
  const float sy =
      m.windowHeight > 0 ? static_cast<float>(m.drawableHeight) / static_cast<float>(m.windowHeight) : 1.0f;
  // For an 800 x 600 window with a 1600 x 1200 drawable, (100, 50) becomes x = 200 + 0.5 = 200.5
  // and y = 1200 - 100 - 0.5 = 1099.5.
  return {x * sx + 0.5f, static_cast<float>(m.drawableHeight) - y * sy - 0.5f};
}

// Called after one reason has been cleared; unpauses only when the other is clear too.
void Resume() {
  if (!P().minimised && !P().focusLost) Application::SetPaused(false);
}
}  // namespace

// Clears the recorded reasons only; the paused flag in Application is not changed here.
ENGINE_STATIC_RESET("WindowEvents", [] { P() = PauseState{}; });

std::optional<WindowEvent> TranslateSdlEvent(const SDL_Event& e, const WindowMetrics& m) {
  WindowEvent out;
  switch (e.type) {
    case SDL_QUIT: out.kind = EWindowEventKind::QUIT; return out;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.kind = EWindowEventKind::QUIT; return out;
        case SDL_WINDOWEVENT_MINIMIZED: out.kind = EWindowEventKind::MINIMISED; return out;
        case SDL_WINDOWEVENT_RESTORED: out.kind = EWindowEventKind::RESTORED; return out;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = EWindowEventKind::FOCUS_GAINED; return out;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = EWindowEventKind::FOCUS_LOST; return out;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The size comes from the metrics in drawable pixels, not from the event, which carries
          // window units.
          out.kind = EWindowEventKind::RESIZED;
          out.width = m.drawableWidth;
          out.height = m.drawableHeight;
          return out;
        default: return std::nullopt;
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also reports touches as mouse events under this id. Dropping them here, and for motion
      // and wheel, keeps one finger from acting as both a touch and a mouse.
      if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? EWindowEventKind::POINTER_DOWN : EWindowEventKind::POINTER_UP;
      out.position = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), m);
      // SDL numbers left, middle, right as 1, 2, 3; ours are 0, 2, 1.
      out.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                                               : e.button.button - 1;
      return out;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.kind = EWindowEventKind::POINTER_MOVE;
      out.position = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), m);
      return out;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.kind = EWindowEventKind::WHEEL;
      out.scroll = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
      // A flipped wheel reports reversed signs, so negating them gives the same direction as a
      // normal one.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) out.scroll = -out.scroll;
      return out;
    // With a 1600 x 1200 drawable, a finger at (0.25, 0.25) lands at (400, 900).
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      out.kind = e.type == SDL_FINGERDOWN ? EWindowEventKind::TOUCH_DOWN
                 : e.type == SDL_FINGERUP ? EWindowEventKind::TOUCH_UP
                                          : EWindowEventKind::TOUCH_MOVE;
      out.touchId = static_cast<int64_t>(e.tfinger.fingerId);
      // Finger positions are 0..1 over the window, y down.
      out.position = {e.tfinger.x * static_cast<float>(m.drawableWidth),
                      (1.0f - e.tfinger.y) * static_cast<float>(m.drawableHeight)};
      return out;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat of a held key is dropped, so one press gives one KEY_DOWN.
      if (e.key.repeat) return std::nullopt;
      out.kind = e.type == SDL_KEYDOWN ? EWindowEventKind::KEY_DOWN : EWindowEventKind::KEY_UP;
      // The name follows the keyboard layout, while the scancode stands for the physical key;
      // ForwardToInput looks keys up by scancode.
      out.key = KeyName(e.key.keysym.sym);
      out.scancode = static_cast<int>(e.key.keysym.scancode);
      out.isBackKey = e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK;
      return out;
    default: return std::nullopt;
  }
}

void DispatchWindowEvent(const WindowEvent& e) {
  switch (e.kind) {
    case EWindowEventKind::QUIT: Application::RequestQuit(); break;
    case EWindowEventKind::MINIMISED:
      // Unlike focus changes, minimising pauses even while device input is ignored.
      P().minimised = true;
      Application::SetPaused(true);
      break;
    case EWindowEventKind::RESTORED:
      P().minimised = false;
      Resume();
      break;
    case EWindowEventKind::FOCUS_LOST:
      // A scripted run keeps its held buttons and keeps running when another
      // window takes the focus (test windows share one display).
      if (Input::isDeviceInputIgnored()) break;
      P().focusLost = true;
      // Releases that happen while another window has the focus may not arrive here, so held keys
      // and buttons are let go now or they would stay pressed.
      Input::Feed().ReleaseAll();
      Application::SetFocused(false);
      Application::SetPaused(true);
      break;
    case EWindowEventKind::FOCUS_GAINED:
      if (Input::isDeviceInputIgnored()) break;
      P().focusLost = false;
      Application::SetFocused(true);
      Resume();
      break;
    case EWindowEventKind::RESIZED: Screen::SetSizeFromWindow(e.width, e.height); break;
    default: ForwardToInput(e); break;
  }
}

// Makes its own check for ignored device input, because DispatchWindowEvent tests it only for
// focus changes.
void ForwardToInput(const WindowEvent& e) {
  if (Input::isDeviceInputIgnored()) return;
  InputFeed& feed = Input::Feed();
  // Finger ids of the window library are 64-bit; the input module's are int.
  const int finger = static_cast<int>(e.touchId & 0x7FFFFFFF);
  switch (e.kind) {
    case EWindowEventKind::POINTER_DOWN:
      // The position goes in before the button, so the press counts at the place of the event and
      // not at the last known one.
      feed.PointerMoved(e.position);
      feed.MouseButtonDown(e.button);
      break;
    case EWindowEventKind::POINTER_UP:
      feed.PointerMoved(e.position);
      feed.MouseButtonUp(e.button);
      break;
    case EWindowEventKind::POINTER_MOVE: feed.PointerMoved(e.position); break;
    case EWindowEventKind::WHEEL: feed.Scroll(e.scroll); break;
    case EWindowEventKind::TOUCH_DOWN: feed.TouchBegan(finger, e.position); break;
    case EWindowEventKind::TOUCH_MOVE: feed.TouchMoved(finger, e.position); break;
    case EWindowEventKind::TOUCH_UP: feed.TouchEnded(finger, e.position); break;
    case EWindowEventKind::KEY_DOWN:
    case EWindowEventKind::KEY_UP:
      // Keys without an engine counterpart are dropped.
      if (const auto key = KeyFromScancode(e.scancode)) {
        if (e.kind == EWindowEventKind::KEY_DOWN)
          feed.KeyDown(*key);
        else
          feed.KeyUp(*key);
      }
      break;
    default: break;
  }
}

}  // namespace engine
