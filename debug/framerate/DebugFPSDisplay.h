#pragma once

#include <array>
#include <memory>
#include <string>

#include "debug/framerate/FrameRateTracker.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/gui/GuiSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"

// An on-screen frame-rate read-out. At creation it hides its UI root; it
// then tracks the rate over its measuring period and shows it as a GUI
// label at its anchor (ONGUI) or in its UI text label (UITEXT).
class DebugFPSDisplay : public engine::Behaviour, public engine::gui::IGuiHandler {
  ENGINE_TYPE(DebugFPSDisplay, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[DebugFPSDisplay] ";
  static constexpr float FPS_MEASURE_PERIOD_DEFAULT = 0.5f;
  static constexpr int FPS_DECIMAL_PLACES_DEFAULT = 0;
  static constexpr engine::ui::ETextAnchor FPS_ONGUI_TEXT_POS_DEFAULT = engine::ui::ETextAnchor::UPPER_CENTER;
  static constexpr int FPS_ONGUI_FONT_SIZE_DEFAULT = 40;
  static engine::Color FPS_ONGUI_TEXT_COLOUR_DEFAULT() { return engine::Color::White(); }

  // Values 3 and 4 name text-package read-outs that this engine has not.
  enum class EDisplayType : int32_t { NULL_ = 0, ONGUI = 1, UITEXT = 2, TEXT_PACKAGE_3D = 3, TEXT_PACKAGE_UI = 4 };

  // Normalised screen position of each anchor (x from the left, y from the top).
  static engine::Vector2 OnGuiTextPosNorm(engine::ui::ETextAnchor anchor);

  // Scene data.
  float _measurePeriod = FPS_MEASURE_PERIOD_DEFAULT;
  int32_t _decimalPlaces = FPS_DECIMAL_PLACES_DEFAULT;
  EDisplayType _displayType = EDisplayType::ONGUI;
  engine::ui::ETextAnchor _onGuiTextPos = FPS_ONGUI_TEXT_POS_DEFAULT;
  engine::Vector2 _onGuiTextPosAdjustNorm{0, 0};
  int32_t _onGuiFontSize = FPS_ONGUI_FONT_SIZE_DEFAULT;
  engine::Color _onGuiTextColour = FPS_ONGUI_TEXT_COLOUR_DEFAULT();
  engine::Ref<engine::ui::Text> _brumeUIText;
  engine::Ref<engine::GameObject> _uiRoot;

  // The rate with _decimalPlaces decimals ("0" decimals before any frame).
  std::string _pCurrentFpsString() const;
  const VeltoEngine::FrameRateTracker* _pTracker() const { return _frameRateTracker.get(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnGUI() override;

 private:
  std::unique_ptr<VeltoEngine::FrameRateTracker> _frameRateTracker;
};

// Writes into a UI text label the number of frames in each window of at
// least one second of (scaled) frame time.
class FPSCounter : public engine::Behaviour {
  ENGINE_TYPE(FPSCounter, engine::Behaviour)

 public:
  engine::Ref<engine::ui::Text> text;
  int32_t framesCount = 0;
  float timer = 0;

 protected:
  void Update() override;
};
