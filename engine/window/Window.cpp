/*
 * Wraps an SDL window and its GL context as one owned object. Create makes both and leaves the
 * context current on the calling thread; the other methods pass straight to SDL and rely on the
 * window Create made.
 */
#include "engine/window/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/window/Display.h"

namespace engine {

std::unique_ptr<Window> Window::Create(const DisplayOptions& options, std::string& error) {
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // The constructor is private, out of make_unique's reach. Owning the object from here on lets
  // every early return release whatever was already made.
  std::unique_ptr<Window> w(new Window());
  w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height), flags);
  if (!w->_window) {
    error = std::string("no window: ") + SDL_GetError();
    return nullptr;
  }
  w->_context = SDL_GL_CreateContext(w->_window);
  if (!w->_context) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;  // the destructor closes the window
  }
  SDL_GL_MakeCurrent(w->_window, static_cast<SDL_GLContext>(w->_context));
  w->SetSwapInterval(options.vsync ? 1 : 0);
  return w;
}

// The context goes before the window it draws to; either may be null after a failed Create.
Window::~Window() {
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(_window);
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

void Window::Resize(int width, int height) { SDL_SetWindowSize(_window, width, height); }

bool Window::SetFullScreen(bool fullScreen) {
  if (SDL_SetWindowFullscreen(_window, fullScreen ? SDL_WINDOW_FULLSCREEN : 0) != 0) {
    Log::Warning(std::string("[Display] Full-screen switch refused: ") + SDL_GetError());
    return false;
  }
  return true;
}

void Window::SetSwapInterval(int interval) {
  // A refused interval, such as -1 where adaptive sync is not supported, falls back to 0, no
  // waiting.
  if (SDL_GL_SetSwapInterval(interval) != 0 && interval != 0) SDL_GL_SetSwapInterval(0);
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

// Window size is in the units of mouse events, drawable size in pixels; they differ on
// high-density displays.
WindowMetrics Window::metrics() const {
  WindowMetrics m;
  SDL_GetWindowSize(_window, &m.windowWidth, &m.windowHeight);
  SDL_GL_GetDrawableSize(_window, &m.drawableWidth, &m.drawableHeight);
  return m;
}

uint32_t Window::id() const { return SDL_GetWindowID(_window); }

}  // namespace engine
