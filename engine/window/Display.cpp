/*
 * Keeps the process-wide choice between a real window and headless running in one State object.
 * Open tries each requirement in turn and falls back to Headless at the first that fails; on
 * success it connects the render backend, Screen and QualitySettings to the window. From then on
 * PumpEvents passes SDL events through TranslateSdlEvent to DispatchWindowEvent, and Present swaps
 * the buffers. Close takes these links apart, render backend first.
 */
#include "engine/window/Display.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/window/Window.h"

namespace engine {

namespace {
// A non-null window is the sole mark of windowed mode. sdlVideo records that Open holds a
// reference on SDL's video and event subsystems; status and title outlive Close and are emptied by
// Reset.
struct State {
  std::unique_ptr<Window> window;
  bool sdlVideo = false;
  std::string driver;
  std::string status;
  std::string title;
};
// Built on the first call, so it can be used during static initialisation whatever the order of
// the source files.
State& S() {
  static State state;
  return state;
}

// A variable set to an empty string counts as unset.
bool HasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Returns false in every case so that Open can record the reason and leave in one statement.
bool Headless(const std::string& reason) {
  S().status = std::string(Display::HEADLESS_LOG_PREFIX) + "(" + reason + "): null renderer";
  Log::Info(S().status);
  return false;
}

// SDL counts subsystem references, so the flag keeps a second call from giving back one that Open
// did not take.
void QuitVideo() {
  State& s = S();
  if (s.sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.sdlVideo = false;
  s.driver.clear();
}

}  // namespace

ENGINE_STATIC_RESET("Display", [] { Display::Reset(); });

bool Display::Open(const DisplayOptions& options) {
  State& s = S();
  // A second Open keeps the existing window and ignores the new options, title included; after a
  // headless result it tries again.
  if (s.window) return true;
  s.title = options.title;
  if (options.mode == EDisplayMode::HEADLESS) return Headless("asked for");

  // Without a display server SDL would fall back to an off-screen driver;
  // that is only wanted when someone names it in SDL_VIDEODRIVER.
  const bool driverNamed = HasEnv("SDL_VIDEODRIVER");
  if (!driverNamed && !HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY")) {
    if (options.mode == EDisplayMode::WINDOW) Log::Error("[Display] A window was asked for but there is no display");
    return Headless("no display: DISPLAY and WAYLAND_DISPLAY are unset");
  }
  // The engine handles the quit signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const std::string why = std::string("no video: ") + SDL_GetError();
    if (options.mode == EDisplayMode::WINDOW) Log::Error("[Display] " + why);
    return Headless(why);
  }
  s.sdlVideo = true;
  // SDL may return null here, which std::string must not be built from.
  s.driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverNamed && (s.driver == "offscreen" || s.driver == "dummy")) {
    // The message is put together first because QuitVideo clears the driver name.
    const std::string why = "no display: only the " + s.driver + " video driver";
    QuitVideo();
    if (options.mode == EDisplayMode::WINDOW) Log::Error("[Display] " + why);
    return Headless(why);
  }
  std::string error;
  s.window = Window::Create(options, error);
  if (!s.window) {
    QuitVideo();
    Log::Error("[Display] " + error);
    return Headless(error);
  }

  // GL calls need a current context, which Window::Create has just provided.
  RenderSystem::SetBackend(std::make_unique<GlRenderBackend>());
  const WindowMetrics m = s.window->metrics();
  Screen::SetSizeFromWindow(m.drawableWidth, m.drawableHeight);
  // The handler finds the window through S() on each call and does nothing once it is gone. The
  // drawable size is read back afterwards, since it can differ from the request: at a display
  // scale of 2, 1280 x 720 gives 2560 x 1440.
  Screen::SetResolutionHandler([](int width, int height, bool fullScreen) {
    State& st = S();
    if (!st.window) return;
    st.window->SetFullScreen(fullScreen);
    st.window->Resize(width, height);
    const WindowMetrics wm = st.window->metrics();
    Screen::SetSizeFromWindow(wm.drawableWidth, wm.drawableHeight);
  });
  Screen::SetSleepHandler([](int timeout) {
    if (timeout == Screen::NEVER_SLEEP) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  });
  const bool vsync = options.vsync;
  // vsync is captured by value because the handler outlives the options reference.
  QualitySettings::SetApplyHandler([vsync](const QualityLevel& level, bool) {
    if (S().window) S().window->SetSwapInterval(vsync ? level.vSyncCount : 0);
  });
  if (vsync) s.window->SetSwapInterval(QualitySettings::current().vSyncCount);

  s.status = std::string(WINDOW_LOG_PREFIX) + std::to_string(m.drawableWidth) + "x" +
             std::to_string(m.drawableHeight) + " on " + s.driver + ": " +
             RenderSystem::Backend().deviceDescription();
  Log::Info(s.status);
  return true;
}

void Display::Close() {
  State& s = S();
  if (s.window) {
    // GPU resources go while the context is still current.
    RenderSystem::SetBackend(nullptr);
    s.window.reset();
    Screen::SetResolutionHandler(nullptr);
    Screen::SetSleepHandler(nullptr);
    QualitySettings::SetApplyHandler(nullptr);
  }
  QuitVideo();
}

bool Display::hasWindow() { return S().window != nullptr; }
const std::string& Display::videoDriver() { return S().driver; }
const std::string& Display::statusLine() { return S().status; }
const std::string& Display::title() { return S().title; }

void Display::SetTitle(const std::string& title) {
  S().title = title;
  if (S().window) S().window->SetTitle(title);
}

void Display::PumpEvents() {
  State& s = S();
  if (!s.window) return;
  SDL_Event e;
  // The window is tested again each time round in case handling an event closed it, and the
  // metrics are reread so that a resize counts for the events after it.
  while (s.window && SDL_PollEvent(&e)) {
    const WindowMetrics m = s.window->metrics();
    if (auto event = TranslateSdlEvent(e, m)) DispatchWindowEvent(*event);
  }
}

void Display::Present() {
  if (S().window) S().window->Swap();
}

void Display::Reset() {
  Close();
  S().status.clear();
  S().title.clear();
}

}  // namespace engine
