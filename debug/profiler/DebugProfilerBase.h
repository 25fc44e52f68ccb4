#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "debug/profiler/DebugProfiler.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/gui/GuiSystem.h"

namespace VeltoEngine {

// The component that owns one section profiler: it forwards section calls
// only while its object is active, and at every repaint draws the frame's
// tree into its output rectangle and starts the next frame.
class DebugProfilerBase : public engine::Behaviour, public engine::gui::IGuiHandler {
  ENGINE_TYPE(DebugProfilerBase, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[DebugProfilerBase] ";

  bool _pIsEnabled() const;
  void _pIsEnabled(bool enabled);
  bool _pIsShowAccumulated() const { return _profiler && _profiler->IsShowAccumulated(); }
  void _pIsShowAccumulated(bool value) {
    if (_profiler) _profiler->IsShowAccumulated(value);
  }

  void BeginSection(std::string_view label, std::string_view firstSplitLabel = {});
  void EndSection(bool isDumpToConsole = false);
  void SplitSection(std::string_view splitLabel);
  void SetInt(std::string_view data, int32_t value);
  void Increment(std::string_view data);
  std::string Dump() const;
  // The output rectangle in pixels, from the normalised one (y from the top).
  static engine::Rect ScreenRect(const engine::Vector4& norm, float screenWidth, float screenHeight);

  // Scene data.
  int32_t _maxSections = DebugTools::DebugProfiler::DEFAULT_MAX_SECTIONS;
  // (x, y, width, height) in screen fractions, y from the top.
  engine::Vector4 _outputRectNorm{0, 0, 1, 1};

 protected:
  void Awake() override;
  void Start() override;
  void OnGUI() override;

  // The instance in `slot`, made on a new inactive object named after T
  // when the slot holds no live one.
  template <typename T>
  static T* EnsureInstance(engine::Ref<T>& slot, const std::string& objectName) {
    if (T* live = slot.Get()) return live;
    engine::GameObject* object = engine::GameObject::Create(objectName);
    T* instance = object->AddComponent<T>();
    slot = instance;
    object->SetActive(false);
    return instance;
  }

 private:
  bool Forwarding() const;
  std::unique_ptr<DebugTools::DebugProfiler> _profiler;
  engine::Rect _outputRectScreen;
};

// The application's profiler, made switched off on first use and kept
// across scene loads.
class MainProfiler : public DebugProfilerBase {
  ENGINE_TYPE(MainProfiler, DebugProfilerBase)

 public:
  static constexpr const char* LOG_TAG = "[MainProfiler] ";
  static MainProfiler* _pInstance();

 private:
  static engine::Ref<MainProfiler>& Instance();
};

}  // namespace VeltoEngine
