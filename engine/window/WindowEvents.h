#pragma once

#include <optional>
#include <string>

#include "engine/math/Math.h"

union SDL_Event;

namespace engine {

enum class EWindowEventKind {
  QUIT,          // the window was closed
  MINIMISED,
  RESTORED,
  FOCUS_GAINED,
  FOCUS_LOST,
  RESIZED,       // width and height: the new drawable size in pixels
  POINTER_DOWN,  // button 0 is the primary (left) button
  POINTER_UP,
  POINTER_MOVE,
  WHEEL,         // scroll in `scroll` (x right, y up)
  TOUCH_DOWN,    // finger `touchId`
  TOUCH_UP,
  TOUCH_MOVE,
  KEY_DOWN,      // `key` is a lower-case key name ("escape", "page up", "r", "f12", ...)
  KEY_UP,        // and `scancode` the physical key
};

// One window or device event, free of the windowing library's types.
// Positions are screen pixels from the bottom-left corner (pixel centres).
struct WindowEvent {
  EWindowEventKind kind = EWindowEventKind::QUIT;
  Vector2 position{0, 0};
  Vector2 scroll{0, 0};
  int button = 0;
  int64_t touchId = 0;
  std::string key;
  int scancode = 0;
  bool isBackKey = false;  // Escape and the Android back key
  int width = 0;
  int height = 0;
};

// Sizes needed to turn window coordinates into screen pixels.
struct WindowMetrics {
  int windowWidth = 0;
  int windowHeight = 0;
  int drawableWidth = 0;
  int drawableHeight = 0;
};

// The window library's event as one of ours; nothing for events the engine
// does not use: key repeats, and the mouse events the library makes up from
// touches (the input module turns the first finger into the pointer itself).
std::optional<WindowEvent> TranslateSdlEvent(const SDL_Event& event, const WindowMetrics& metrics);

// Acts on an event: close asks the application to quit, minimising or
// losing focus pauses it (and the focus change is reported; held keys,
// buttons and fingers are let go), restoring and regaining focus resume it,
// a resize updates the screen size; pointer, touch, wheel and key events
// are fed to the input module for its next update.
void DispatchWindowEvent(const WindowEvent& event);

// Feeds one pointer, touch, wheel or key event to engine::Input.
void ForwardToInput(const WindowEvent& event);

}  // namespace engine
