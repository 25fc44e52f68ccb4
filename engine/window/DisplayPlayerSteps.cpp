// Wires the window into the application's run: it opens at start-up (a
// real window when a display is there, unless the run is headless), paces
// the frames of a window, and closes at shut-down.
#include <memory>

#include "engine/core/Player.h"
#include "engine/gui/GuiSystem.h"
#include "engine/gui/ImGuiBackend.h"
#include "engine/window/Display.h"
#include "engine/window/FrameLimiter.h"

namespace engine {

namespace {
struct Registration {
  Registration() {
    Player::AddStartupStep(
        "Display",
        [](const PlayerOptions& options) {
          DisplayOptions display;
          display.mode = options.headless ? EDisplayMode::HEADLESS : EDisplayMode::AUTO;
          // The immediate-mode GUI draws through ImGui only in a real window;
          // headless it keeps the recording backend.
          if (Display::Open(display)) gui::GuiSystem::SetBackend(std::make_unique<gui::ImGuiBackend>());
        },
        -100);
    Player::AddShutdownStep(
        "Display",
        [] {
          gui::GuiSystem::SetBackend(nullptr);  // before its GL context goes
          Display::Close();
        },
        100);
    auto limiter = std::make_shared<FrameLimiter>();
    // Without a window there is no screen to keep pace with: headless
    // frames run back to back. Game time still follows the clock, so it
    // advances as it would in a window, in more and shorter frames.
    Player::SetFramePacer([limiter] {
      if (Display::hasWindow()) limiter->WaitForNextFrame(FrameLimiter::EffectiveTargetFps());
    });
  }
};
const Registration sRegistration;
}  // namespace

}  // namespace engine
