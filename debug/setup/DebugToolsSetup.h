#pragma once

namespace engine {
class GameObject;
}

namespace VeltoEngine::DebugTools {

// The "DebugTools" template: the debug menu manager (opened with F12 or
// three touches) and the log file, on one object.
inline constexpr const char* DEBUG_TOOLS_RESOURCE = "DebugTools";

// Puts the developer tools into the kept scene: a copy of the "DebugTools"
// template, the error popup's view from its own template, and the popup
// controller fed by the engine log and stepped once a frame. The copy of
// the template, or none when it is missing (logged as an error).
engine::GameObject* InstallDebugTools();

}  // namespace VeltoEngine::DebugTools
