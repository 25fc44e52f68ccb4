/*
 * Shows the frame rate through two independent components. DebugFPSDisplay feeds its
 * FrameRateTracker once a frame and formats the result, which Update writes into a label or OnGUI
 * paints, as _displayType chooses; with the other types it still measures but shows nothing.
 * FPSCounter uses no tracker and counts frames against scaled frame time.
 */
#include "debug/framerate/DebugFPSDisplay.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/render/Screen.h"

ENGINE_REGISTER_ENUM(DebugFPSDisplay::EDisplayType, {{"NULL", DebugFPSDisplay::EDisplayType::NULL_},
                                                     {"ONGUI", DebugFPSDisplay::EDisplayType::ONGUI},
                                                     {"UITEXT", DebugFPSDisplay::EDisplayType::UITEXT},
                                                     {"TEXT_PACKAGE_3D", DebugFPSDisplay::EDisplayType::TEXT_PACKAGE_3D},
                                                     {"TEXT_PACKAGE_UI", DebugFPSDisplay::EDisplayType::TEXT_PACKAGE_UI}});

ENGINE_REGISTER_TYPE(DebugFPSDisplay) {
  t.Field("_measurePeriod", &DebugFPSDisplay::_measurePeriod);
  t.Field("_decimalPlaces", &DebugFPSDisplay::_decimalPlaces);
  t.Field("_displayType", &DebugFPSDisplay::_displayType);
  t.Field("_onGuiTextPos", &DebugFPSDisplay::_onGuiTextPos);
  t.Field("_onGuiTextPosAdjustNorm", &DebugFPSDisplay::_onGuiTextPosAdjustNorm);
  t.Field("_onGuiFontSize", &DebugFPSDisplay::_onGuiFontSize);
  t.Field("_onGuiTextColour", &DebugFPSDisplay::_onGuiTextColour);
  t.Field("_brumeUIText", &DebugFPSDisplay::_brumeUIText);
  t.Field("_uiRoot", &DebugFPSDisplay::_uiRoot);
}

ENGINE_REGISTER_TYPE(FPSCounter) { t.Field("text", &FPSCounter::text); }

engine::Vector2 DebugFPSDisplay::OnGuiTextPosNorm(engine::ui::ETextAnchor anchor) {
  // The integer division must come before the cast, as it picks the row: values 0 to 2 give 0, 3
  // to 5 give 0.5, and 7 gives 7 / 3 = 2, so 1.0.
  return {engine::ui::AnchorHorizontalFraction(anchor), static_cast<float>(static_cast<int>(anchor) / 3) * 0.5f};
}

void DebugFPSDisplay::Awake() {
  if (engine::GameObject* root = _uiRoot.Get()) root->SetActive(false);
  // The tracker copies the period, so changing _measurePeriod later has no effect on it.
  _frameRateTracker = std::make_unique<VeltoEngine::FrameRateTracker>(_measurePeriod);
  // Sets the first deadline one period ahead; a new tracker's deadline is 0, which would end the
  // first period almost at once.
  _frameRateTracker->Reset();
}

void DebugFPSDisplay::Update() {
  if (!_frameRateTracker) return;
  _frameRateTracker->Update();
  if (_displayType == EDisplayType::UITEXT)
    if (engine::ui::Text* label = _brumeUIText.Get()) label->SetText(_pCurrentFpsString());
}

std::string DebugFPSDisplay::_pCurrentFpsString() const {
  const float fps = _frameRateTracker ? _frameRateTracker->_pCurrentFps() : 0.0f;
  char text[64];
  // With at most 9 decimals even the largest float, 39 digits before the point, fits the 64 bytes.
  std::snprintf(text, sizeof text, "%.*f", std::clamp(_decimalPlaces, 0, 9), static_cast<double>(fps));
  return text;
}

void DebugFPSDisplay::OnGUI() {
  if (_displayType != EDisplayType::ONGUI) return;
  engine::gui::GuiStyle style;
  style.font = "DejaVuSansMono";
  style.fontSize = static_cast<float>(_onGuiFontSize);
  style.normal.textColor = _onGuiTextColour;
  style.alignment = _onGuiTextPos;
  const std::string text = _pCurrentFpsString();
  const engine::Vector2 size = style.CalcSize(text);
  // The adjustment is a fraction of the screen: 0.1 in x moves the text by a tenth of the width.
  const engine::Vector2 norm = OnGuiTextPosNorm(_onGuiTextPos) + _onGuiTextPosAdjustNorm;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  // The anchor point of the text sits at the normalised position.
  const float x = norm.x * w - engine::ui::AnchorHorizontalFraction(_onGuiTextPos) * size.x;
  // On a screen 1080 high, a text 40 high starts at 1080 - 40 = 1040 in the bottom row and at 540
  // - 20 = 520 in the middle one.
  const float y = norm.y * h - OnGuiTextPosNorm(_onGuiTextPos).y * size.y;
  engine::gui::GUI::Label(engine::Rect{x, y, size.x, size.y}, text, &style);
}

void FPSCounter::Update() {
  const float interval = engine::Time::deltaTime();
  // Tested before this frame is counted, so the frame that finds the window full opens the next
  // one. With frames of 0.25 s, four fill the window; the fifth writes 4 and restarts at count 1
  // and timer 0.25.
  if (timer >= 1.0f) {
    if (engine::ui::Text* label = text.Get()) label->SetText(std::to_string(framesCount));
    framesCount = 1;
    timer = interval;
  } else {
    ++framesCount;
    timer += interval;
  }
}
