/*
 * Ties a section profiler to a scene object and draws its tree on screen. Awake creates the
 * profiler from the configured section limit, Start restarts its root, and section calls pass
 * through Forwarding before they reach it. Each repaint in OnGUI closes the frame, draws it and
 * opens the next.
 */
#include "debug/profiler/DebugProfilerBase.h"

#include "engine/core/StaticReset.h"
#include "engine/gui/Gui.h"
#include "engine/render/Screen.h"

ENGINE_REGISTER_TYPE(VeltoEngine::DebugProfilerBase) {
  t.Field("_maxSections", &VeltoEngine::DebugProfilerBase::_maxSections);
  t.Field("_outputRectNorm", &VeltoEngine::DebugProfilerBase::_outputRectNorm);
}
ENGINE_REGISTER_TYPE(VeltoEngine::MainProfiler) {}

namespace VeltoEngine {

bool DebugProfilerBase::_pIsEnabled() const { return gameObject() && gameObject()->activeSelf(); }
void DebugProfilerBase::_pIsEnabled(bool enabled) {
  if (gameObject()) gameObject()->SetActive(enabled);
}

// Stricter than _pIsEnabled: an inactive parent also stops forwarding, and calls made before Awake
// are dropped.
bool DebugProfilerBase::Forwarding() const {
  return _profiler && gameObject() && gameObject()->activeInHierarchy();
}

void DebugProfilerBase::Awake() { _profiler = std::make_unique<DebugTools::DebugProfiler>(_maxSections); }
void DebugProfilerBase::Start() {
  if (_profiler) _profiler->Reset();
}

// On a 1920 x 1080 screen, (0.5, 0, 0.5, 1) gives left 960, top 0, width 960 and height 1080.
engine::Rect DebugProfilerBase::ScreenRect(const engine::Vector4& norm, float screenWidth, float screenHeight) {
  const float left = norm.x * screenWidth;
  const float right = (norm.x + norm.z) * screenWidth;
  const float top = norm.y * screenHeight;
  const float bottom = (norm.y + norm.w) * screenHeight;
  return {left, top, right - left, bottom - top};
}

void DebugProfilerBase::OnGUI() {
  // Other GUI events are skipped, since each pass through here ends the frame and discards its
  // tree.
  if (!_profiler || !engine::gui::GuiEvent::isRepaint()) return;
  _profiler->FinalizeFrame();
  _outputRectScreen = ScreenRect(_outputRectNorm, static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height()));
  _profiler->RenderGui(_outputRectScreen, nullptr);
  // Must follow the drawing, as it throws away the sections just shown.
  _profiler->Reset();
}

void DebugProfilerBase::BeginSection(std::string_view label, std::string_view firstSplitLabel) {
  if (Forwarding()) _profiler->BeginSection(label, firstSplitLabel);
}
void DebugProfilerBase::EndSection(bool isDumpToConsole) {
  if (Forwarding()) _profiler->EndSection(isDumpToConsole);
}
void DebugProfilerBase::SplitSection(std::string_view splitLabel) {
  if (Forwarding()) _profiler->SplitSection(splitLabel);
}
void DebugProfilerBase::SetInt(std::string_view data, int32_t value) {
  if (Forwarding()) _profiler->SetInt(data, value);
}
void DebugProfilerBase::Increment(std::string_view data) {
  if (Forwarding()) _profiler->Increment(data);
}
std::string DebugProfilerBase::Dump() const { return _profiler ? _profiler->Dump() : std::string(); }

engine::Ref<MainProfiler>& MainProfiler::Instance() {
  static engine::Ref<MainProfiler> instance;
  return instance;
}

// A newly made instance sits on an inactive object, so section calls do nothing until it is
// enabled.
MainProfiler* MainProfiler::_pInstance() {
  MainProfiler* instance = EnsureInstance(Instance(), "VeltoEngine.MainProfiler");
  engine::DontDestroyOnLoad(instance->gameObject());
  return instance;
}

}  // namespace VeltoEngine
