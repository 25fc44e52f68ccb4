/*
 * Holds the fixed table that ties the engine's modules to the frame: an entry gives a stage, an
 * order within it, a name, a source path and a plain function to call. Nothing here runs the
 * hooks; callers get a read-only view of the table through ModuleHooks(). The table must be
 * written in run order by hand, since it is not sorted. A compile-time check compares neighbouring
 * entries and stops the build when one is out of place or two share a stage and an order.
 */
#include "engine/frame/ModuleHooks.h"

#include <array>

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioEngine.h"
#include "engine/content/Resources.h"
#include "engine/gui/GuiSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/net/WebRequest.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiLayout.h"
#include "engine/window/Display.h"

namespace engine {

namespace {

using S = FrameStage;

// In run order: by stage, then by order within the stage.
constexpr std::array kModuleHooks = {
    // The window's events become input before anything reads input.
    ModuleHook{S::Input, Display::PUMP_ORDER, "Display.PumpEvents", "engine/window/Display.cpp", &Display::PumpEvents},
    // Finished transfers raise their completions before the frame's input.
    ModuleHook{S::Input, -100, "HttpClient", "engine/net/WebRequest.cpp", &HttpClient::Tick},
    ModuleHook{S::Input, -90, "SocialSdk", "engine/sdk/SocialSdk.cpp", &SocialSdk::Update},
    ModuleHook{S::Input, 0, "Input", "engine/input/Input.cpp",
               [] {
                 // Both calls sit in one hook so that their order is fixed and no other hook can
                 // come between them: input state first, then pointer events.
                 Input::Update();
                 PointerEvents::Process();
               }},
    ModuleHook{S::Physics, 0, "Physics", "engine/physics/PhysicsWorld.cpp", &PhysicsWorld::StepCurrent},
    ModuleHook{S::Update, 0, "Resources.LoadAsync", "engine/content/Resources.cpp", &Resources::CompleteDueLoads},
    // Tweens before animators.
    ModuleHook{S::Animation, -10, "Tweens", "engine/tween/Tweens.cpp", &Tweens::Update},
    ModuleHook{S::Animation, 0, "Animation", "engine/animation/AnimationSystem.cpp", &AnimationSystem::Update},
    ModuleHook{S::Render, RenderSystem::SCENE_ORDER, "RenderSystem", "engine/render/RenderSystem.cpp",
               &RenderSystem::RenderFrame},
    ModuleHook{S::Render, ui::UiLayout::UI_RENDER_ORDER, "UiLayout", "engine/ui/UiLayout.cpp",
               [] { ui::UiLayout::Get().RenderFrame(); }},
    ModuleHook{S::Render, gui::GuiSystem::GUI_RENDER_ORDER, "GuiSystem", "engine/gui/GuiSystem.cpp",
               &gui::GuiSystem::RunPass},
    ModuleHook{S::Render, RenderSystem::SCREENSHOT_ORDER, "ScreenCapture", "engine/render/ScreenCapture.cpp",
               &ScreenCapture::ProcessPending},
    ModuleHook{S::Render, RenderSystem::PRESENT_ORDER, "Display.Present", "engine/window/Display.cpp",
               &Display::Present},
    // After the end-of-frame routines, which may move listeners.
    ModuleHook{S::EndOfFrame, 100, "Audio", "engine/audio/AudioEngine.cpp", &AudioEngine::Update},
};

// Compares neighbours, which is enough to prove the whole table ascending. In the Input stage
// -100, -90, 0 passes; a second Render entry with order 600 next to the GUI's would fail, because
// equal orders are refused too.
constexpr bool InRunOrder() {
  for (size_t i = 1; i < kModuleHooks.size(); ++i) {
    const ModuleHook& a = kModuleHooks[i - 1];
    const ModuleHook& b = kModuleHooks[i];
    if (a.stage > b.stage || (a.stage == b.stage && a.order >= b.order)) return false;
  }
  return true;
}
static_assert(InRunOrder(), "module hooks are listed in run order, each with an order of its own in its stage");

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run and
// callers need not copy it.
std::span<const ModuleHook> ModuleHooks() { return kModuleHooks; }

}  // namespace engine
