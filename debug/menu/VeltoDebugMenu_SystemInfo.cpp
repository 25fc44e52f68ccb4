/*
 * Fills a two-column page with device facts and hangs two sub-pages under it, one to switch the
 * quality level and one to show device scores. The constructor wires everything: it hands over the
 * text functions, makes both sub-pages and then adds the buttons that lead to them. The facts are
 * fetched again whenever a column's text function runs, whereas the scores come from one analyser
 * that is kept once made. The text functions hold a plain pointer to this page, so it has to stay
 * alive and in place while they can still be called.
 */
#include "debug/menu/VeltoDebugMenu_SystemInfo.h"

#include <cmath>
#include <limits>

#include "debug/menu/DebugText.h"
#include "debug/menu/VeltoDebugMenuButton.h"
#include "engine/render/QualitySettings.h"

using DebugText::Line;

VeltoDebugMenu_SystemInfo::VeltoDebugMenu_SystemInfo(std::string menuName, DGetDeviceFacts getDeviceFacts)
    : VeltoDebugMenu_TwoInfoColumns(std::move(menuName)), _getDeviceFacts(std::move(getDeviceFacts)) {
  // Each column fetches its own facts, so a refresh that runs both functions calls the facts
  // source twice.
  AddInfoTextFunction([this] { return LeftColumnText(Facts()); }, [this] { return RightColumnText(Facts()); }, false);

  _qualityMenu = std::make_shared<VeltoDebugMenu>(QUALITY_MENU_NAME, false);
  _qualityMenu->AddInfoTextFunction(
      [] {
        const auto& levels = engine::QualitySettings::levels();
        const int current = engine::QualitySettings::GetQualityLevel();
        // The range is checked before the cast, since a negative index would turn into a huge
        // unsigned one. With three levels, 0 to 2 give a name, while -1 or 3 leaves the text after
        // the tab empty.
        const bool known = current >= 0 && static_cast<size_t>(current) < levels.size();
        return std::string("Level:") + VeltoDebugMenu::TAB + (known ? levels[static_cast<size_t>(current)].name : std::string());
      },
      true);
  // Names and indexes as they are now.
  const std::vector<std::string> names = engine::QualitySettings::names();
  for (size_t i = 0; i < names.size(); ++i) {
    // The position in names is what goes to SetQualityLevel, so a caption fits its level only
    // while the order of the levels stays the same.
    const int index = static_cast<int>(i);
    _qualityMenu->AddButton(std::make_shared<VeltoDebugMenuButton>(
        _qualityMenu.get(), names[i], VeltoDebugMenuButton::DOnPress([index] { engine::QualitySettings::SetQualityLevel(index); })));
  }

  _deviceAnalyserMenu = std::make_shared<VeltoDebugMenu>(DEVICE_ANALYSER_MENU_NAME, false);
  // This sub-page is shared and could be held elsewhere, but its text comes from this page's
  // analyser, so it must not be refreshed after this page is gone.
  _deviceAnalyserMenu->AddInfoTextFunction([this] { return DeviceAnalyserText(); }, true);

  // Both sub-pages have to exist by now, because the buttons are given the pointers as they stand
  // here.
  AddButton(std::make_shared<VeltoDebugMenuButton>(this, _qualityMenu));
  AddButton(std::make_shared<VeltoDebugMenuButton>(this, _deviceAnalyserMenu));
}

engine::DeviceFacts VeltoDebugMenu_SystemInfo::Facts() const {
  // An empty std::function tests false and leads to Gather; calling it instead would throw
  // std::bad_function_call.
  return _getDeviceFacts ? _getDeviceFacts() : engine::DeviceFacts::Gather();
}

std::string VeltoDebugMenu_SystemInfo::LeftColumnText(const engine::DeviceFacts& f) {
  return Line("DeviceModel: ", f.deviceModel) + Line("DeviceName: ", f.deviceName) +
         Line("DeviceType: ", engine::ToString(f.deviceType)) + Line("MaxTextureSize: ", f.maxTextureSize) +
         Line("NpotSupport: ", f.npotSupport) + Line("OperatingSystem: ", f.operatingSystem) +
         Line("ProcessorCount: ", f.processorCount) + Line("ProcessorType: ", f.processorType) +
         Line("SystemMemorySize: ", f.systemMemorySize) +
         Line("SupportedRenderTargetCount: ", f.supportedRenderTargetCount) +
         Line("Supports3DTextures: ", f.supports3DTextures) + Line("SupportsAccelerometer: ", f.supportsAccelerometer) +
         Line("SupportsComputeShaders: ", f.supportsComputeShaders) + Line("SupportsGyroscope: ", f.supportsGyroscope);
}

std::string VeltoDebugMenu_SystemInfo::RightColumnText(const engine::DeviceFacts& f) {
  return Line("SupportsImageEffects: ", f.supportsImageEffects) +
         Line("SupportsLocationService: ", f.supportsLocationService) +
         Line("SupportsRenderTextures: ", f.supportsRenderTextures) +
         Line("SupportsRenderToCubemap: ", f.supportsRenderToCubemap) + Line("SupportsShadows: ", f.supportsShadows) +
         Line("SupportsSparseTextures: ", f.supportsSparseTextures) + Line("SupportsVibration: ", f.supportsVibration) +
         Line("GraphicsDeviceID: ", f.graphicsDeviceID) + Line("GraphicsDeviceName: ", f.graphicsDeviceName) +
         Line("GraphicsDeviceType: ", engine::ToString(f.graphicsDeviceType)) +
         Line("GraphicsDeviceVendor: ", f.graphicsDeviceVendor) +
         Line("GraphicsDeviceVendorID: ", f.graphicsDeviceVendorID) +
         Line("GraphicsDeviceVersion: ", f.graphicsDeviceVersion) + Line("GraphicsMemorySize: ", f.graphicsMemorySize) +
         Line("GraphicsMultiThreaded: ", f.graphicsMultiThreaded) + Line("GraphicsShaderLevel: ", f.graphicsShaderLevel);
}

long long VeltoDebugMenu_SystemInfo::TruncatedScore(float score) {
  // A score from a device that reports 0 memory can be NaN or infinite; a
  // cast of that to an integer is undefined.
  if (!std::isfinite(score)) return 0;
  // Just under the largest long long, about 9.22e18, so the limit itself still converts. A score
  // of 1e19 is held at about 9.0e18 and -1e19 at the negative of that, while -2.7 passes both
  // tests and becomes -2.
  constexpr float limit = 9.0e18f;
  if (score >= limit) return static_cast<long long>(limit);
  if (score <= -limit) return -static_cast<long long>(limit);
  return static_cast<long long>(score);
}

std::string VeltoDebugMenu_SystemInfo::DeviceAnalyserText() {
  // CalculateScores runs only when the analyser is made, so refreshing the text later does not
  // score the device again.
  if (!analyser) {
    analyser = std::make_unique<VeltoEngine::DeviceAnalyser>();
    analyser->CalculateScores();
  }
  return "OVERALL SCORE: " + std::to_string(TruncatedScore(analyser->_pOverallScore())) + NEW_LINE +
         "Processor Score: " + std::to_string(TruncatedScore(analyser->_pProcessorScore())) + NEW_LINE +
         "RAM Score: " + std::to_string(TruncatedScore(analyser->_pRAMScore())) + NEW_LINE +
         "Graphics RAM Score: " + std::to_string(TruncatedScore(analyser->_pGraphicsRAMScore()));
}
