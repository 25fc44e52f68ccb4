#pragma once

#include <memory>

#include "engine/gui/GuiBackend.h"

namespace engine::gui {

// Draws the immediate-mode GUI with Dear ImGui and its OpenGL 3 renderer
// into the window's current OpenGL context, over the frame. Controls are
// placed in one full-screen, undecorated, transparent ImGui window; scroll
// views are ImGui child windows. The pointer comes from the engine's input:
// the mouse (the primary pointer), or the first touch. Fonts are
// the DejaVu faces, baked for each size and weight the styles ask for.
// Create and destroy it with the context current.
class ImGuiBackend final : public IGuiBackend {
 public:
  ImGuiBackend();
  ~ImGuiBackend() override;
  ImGuiBackend(const ImGuiBackend&) = delete;
  ImGuiBackend& operator=(const ImGuiBackend&) = delete;

  // False when there was no OpenGL context or ImGui's renderer did not start;
  // the backend then draws nothing.
  bool ok() const;

  void BeginPass(Vector2 screenSize) override;
  void EndPass() override;
  void Box(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
           const Rect& clip) override;
  void Label(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
             const Rect& clip) override;
  bool Button(const Rect& rect, std::string_view text, const GuiStyle& style, const GuiDrawState& state,
              const Rect& clip, uint64_t id) override;
  void BeginScrollView(const Rect& rect, Vector2 contentSize, Vector2& scroll, const GuiDrawState& state,
                       const Rect& clip, uint64_t id) override;
  void EndScrollView() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine::gui
