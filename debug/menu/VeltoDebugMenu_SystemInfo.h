#pragma once

#include <functional>
#include <memory>
#include <string>

#include "debug/menu/VeltoDebugMenu_TwoInfoColumns.h"
#include "engine/device/DeviceFacts.h"
#include "shell/fidelity/DeviceAnalyser.h"

// "SYSTEM INFO": the device and graphics facts in two columns (14 lines on
// the left, 16 on the right, each "label: value" and a line break), with the
// sub-pages "QUALITY" (the current quality level and a button per level)
// and "DEVICE ANALYSER" (the device scores, computed once).
class VeltoDebugMenu_SystemInfo : public VeltoDebugMenu_TwoInfoColumns {
 public:
  static constexpr const char* QUALITY_MENU_NAME = "QUALITY";
  static constexpr const char* DEVICE_ANALYSER_MENU_NAME = "DEVICE ANALYSER";

  using DGetDeviceFacts = std::function<engine::DeviceFacts()>;

  // The facts come from `getDeviceFacts` at each refresh (the engine's by default).
  explicit VeltoDebugMenu_SystemInfo(std::string menuName, DGetDeviceFacts getDeviceFacts = {});

  static std::string LeftColumnText(const engine::DeviceFacts& facts);
  static std::string RightColumnText(const engine::DeviceFacts& facts);
  // The analyser's scores; the analyser is made and scored on the first call.
  std::string DeviceAnalyserText();
  // A score as a whole number, truncated toward zero; 0 when not finite.
  static long long TruncatedScore(float score);

  const std::shared_ptr<VeltoDebugMenu>& _pQualityMenu() const { return _qualityMenu; }
  const std::shared_ptr<VeltoDebugMenu>& _pDeviceAnalyserMenu() const { return _deviceAnalyserMenu; }

 private:
  engine::DeviceFacts Facts() const;

  DGetDeviceFacts _getDeviceFacts;
  std::unique_ptr<VeltoEngine::DeviceAnalyser> analyser;
  std::shared_ptr<VeltoDebugMenu> _qualityMenu;
  std::shared_ptr<VeltoDebugMenu> _deviceAnalyserMenu;
};
