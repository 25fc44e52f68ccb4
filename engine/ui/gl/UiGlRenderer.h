#pragma once

#include <cstdint>
#include <memory>

namespace engine::ui {
struct UiDrawList;
}

namespace engine::ui::gl {

// Draws a UI draw list with OpenGL 3.3 core into the framebuffer bound in
// the current context, over what is there, and leaves the GL state as it
// found it. Font atlases and images are uploaded on first use and kept
// while the context lives; if the context changes, its objects are made
// again in the new one.
class UiGlRenderer {
 public:
  UiGlRenderer();
  ~UiGlRenderer();
  UiGlRenderer(const UiGlRenderer&) = delete;
  UiGlRenderer& operator=(const UiGlRenderer&) = delete;

  // `framebufferWidth` x `framebufferHeight` is the target's size in pixels;
  // the list's screen size is mapped onto it.
  void Draw(const UiDrawList& list, int framebufferWidth, int framebufferHeight);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine::ui::gl
