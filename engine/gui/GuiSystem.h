#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/gui/GuiBackend.h"

namespace engine::gui {

// A behaviour that draws immediate-mode GUI implements this; OnGUI runs in
// every GUI pass while the behaviour is enabled and its object active.
class IGuiHandler {
 public:
  virtual ~IGuiHandler() = default;
  virtual void OnGUI() = 0;
};

// Runs the GUI pass once a frame in the Render stage (after the UI, before
// screenshots and presenting) when a backend is installed: the OnGUI of
// every enabled handler behaviour in the loaded scenes, in hierarchy order,
// then the handlers added here, in the order added. Without a backend the
// GUI does nothing (headless runs).
class GuiSystem {
 public:
  static constexpr int GUI_RENDER_ORDER = 600;

  static void SetBackend(std::unique_ptr<IGuiBackend> backend);
  static IGuiBackend* backend();

  // `onGui` runs in each pass; it is skipped once `owner` (when given) is destroyed.
  static EventToken AddHandler(std::function<void()> onGui, const Object* owner = nullptr);
  static bool RemoveHandler(EventToken token);

  // One pass now (the Render-stage hook calls this every frame).
  static void RunPass();
  static uint64_t passCount();

  static void Reset();
};

}  // namespace engine::gui
