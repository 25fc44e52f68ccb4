/*
 * Keeps the screen's size, full-screen flag and sleep setting in file-level variables and passes
 * requests on to handlers that a window can install. With a resolution handler in place a request
 * goes to it, and the stored size is left for SetSizeFromWindow to update; without one the request
 * writes the size itself. Reset puts the defaults back and drops both handlers.
 */
#include "engine/render/Screen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace engine {

namespace {
int sWidth = Screen::DEFAULT_WIDTH;
int sHeight = Screen::DEFAULT_HEIGHT;
bool sFullScreen = false;
Screen::ResolutionHandler sHandler;
int sSleepTimeout = Screen::SYSTEM_SETTING;
Screen::SleepHandler sSleepHandler;
}  // namespace

ENGINE_STATIC_RESET("Screen", [] { Screen::Reset(); });

int Screen::width() { return sWidth; }
int Screen::height() { return sHeight; }
bool Screen::fullScreen() { return sFullScreen; }
float Screen::dpi() { return 96.0f; }
Rect Screen::safeArea() { return Rect{0, 0, static_cast<float>(sWidth), static_cast<float>(sHeight)}; }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) {
    Log::Warning("[Screen] SetResolution refused: " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  // Stored before the handler runs, so the flag changes at once even when the size still waits for
  // the window.
  sFullScreen = fullScreen;
  if (sHandler) {
    sHandler(width, height, fullScreen);
  } else {
    sWidth = width;
    sHeight = height;
  }
}

void Screen::SetSizeFromWindow(int width, int height) {
  if (width <= 0 || height <= 0) return;  // a minimised window keeps the last size
  sWidth = width;
  sHeight = height;
}

void Screen::SetResolutionHandler(ResolutionHandler handler) { sHandler = std::move(handler); }

int Screen::sleepTimeout() { return sSleepTimeout; }

void Screen::SetSleepTimeout(int timeout) {
  sSleepTimeout = timeout;
  if (sSleepHandler) sSleepHandler(timeout);
}

void Screen::SetSleepHandler(SleepHandler handler) {
  sSleepHandler = std::move(handler);
  // A handler installed late gets the current setting straight away, so a timeout chosen before
  // the window existed still reaches it.
  if (sSleepHandler) sSleepHandler(sSleepTimeout);
}

void Screen::Reset() {
  sSleepTimeout = SYSTEM_SETTING;
  sSleepHandler = nullptr;
  sWidth = DEFAULT_WIDTH;
  sHeight = DEFAULT_HEIGHT;
  sFullScreen = false;
  sHandler = nullptr;
}

}  // namespace engine
