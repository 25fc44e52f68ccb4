#pragma once

#include <memory>
#include <string>

#include "engine/window/WindowEvents.h"

struct SDL_Window;

namespace engine {

struct DisplayOptions;

// One SDL window with an OpenGL 3.3 core context made current on it.
class Window {
 public:
  // nullptr with `error` set when the window or the context cannot be made.
  static std::unique_ptr<Window> Create(const DisplayOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetTitle(const std::string& title);
  void Resize(int width, int height);
  // False when the display refused the mode (the window stays as it was).
  bool SetFullScreen(bool fullScreen);
  void SetSwapInterval(int interval);
  void Swap();
  WindowMetrics metrics() const;
  uint32_t id() const;

 private:
  Window() = default;
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
};

}  // namespace engine
