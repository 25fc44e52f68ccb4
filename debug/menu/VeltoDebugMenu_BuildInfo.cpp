/*
 * Builds two developer pages: one whose text is put together from the build variables each time
 * its text function runs, and one that turns the build's scene list into buttons. The scene page
 * reads that list once, when it is created, so the buttons made here reflect the list at that
 * moment. SceneButtonName supplies the captions, while a press loads by position in the list.
 */
#include "debug/menu/VeltoDebugMenu_BuildInfo.h"

#include "debug/menu/DebugText.h"
#include "debug/menu/VeltoDebugMenuButton.h"
#include "engine/scene/SceneManager.h"
#include "foundation/build/QuillBuildInfo.h"

using DebugText::Line;

VeltoDebugMenu_BuildInfo::VeltoDebugMenu_BuildInfo(std::string menuName) : VeltoDebugMenu(std::move(menuName), false) {
  AddInfoTextFunction([] { return BuildInfoText(); }, false);
}

std::string VeltoDebugMenu_BuildInfo::BuildInfoText() {
  return Line("AppName: ", QuillBuildInfo::_pAppName()) + Line("BambooVersion: ", QuillBuildInfo::_pBambooVersion()) +
         Line("BuildDate: ", QuillBuildInfo::_pBuildDate()) + Line("BuildId: ", QuillBuildInfo::_pBuildId()) +
         Line("BundleId: ", QuillBuildInfo::_pBundleId()) + Line("BundleVersion: ", QuillBuildInfo::_pBundleVersion()) +
         Line("Certificate: ", QuillBuildInfo::_pCertificate()) + Line("Defines: ", QuillBuildInfo::_pDefines()) +
         Line("DeviceCapabilities: ", QuillBuildInfo::_pDeviceCapabilities()) +
         Line("OsVersion: ", QuillBuildInfo::_pOsVersion()) + Line("Platform: ", QuillBuildInfo::_pPlatform()) +
         Line("ProjectCode: ", QuillBuildInfo::_pProjectCode()) + Line("SplitApk: ", QuillBuildInfo::_pSplitApk()) +
         Line("Title: ", QuillBuildInfo::_pTitle()) + Line("Version: ", QuillBuildInfo::_pVersion());
}

std::string SceneButtonName(const std::string& scenePath) {
  const size_t slash = scenePath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? scenePath : scenePath.substr(slash + 1);
  // The cut is at the first dot, so "scenes/ZerkLevel1.scene.json" becomes "ZerkLevel1.scene.json"
  // and then "ZerkLevel1". A dot at index 0 is left alone, as cutting there would give an empty
  // caption.
  const size_t dot = name.find('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::shared_ptr<VeltoDebugMenu> CreateSceneLoaderDebugMenu(const std::string& menuName) {
  auto page = std::make_shared<VeltoDebugMenu>(menuName, false);
  const std::vector<std::string>& scenes = engine::SceneManager::BuildScenes();
  for (size_t i = 0; i < scenes.size(); ++i) {
    // Captured by value, because the press action runs after this loop and its counter are gone.
    const int buildIndex = static_cast<int>(i);
    page->AddButton(std::make_shared<VeltoDebugMenuButton>(
        page.get(), SceneButtonName(scenes[i]),
        VeltoDebugMenuButton::DOnPress([buildIndex] { engine::SceneManager::LoadScene(buildIndex, engine::LoadSceneMode::Single); })));
  }
  return page;
}
