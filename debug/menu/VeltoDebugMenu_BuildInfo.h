#pragma once

#include <memory>
#include <string>

#include "debug/menu/VeltoDebugMenu.h"

// "BUILD INFO": the 15 build variables, one "label: value" line each.
class VeltoDebugMenu_BuildInfo : public VeltoDebugMenu {
 public:
  explicit VeltoDebugMenu_BuildInfo(std::string menuName);
  static std::string BuildInfoText();
};

// "SCENE LOADER": a button per scene of the build, in build order, named
// after the scene without folder and extension, that loads it alone.
std::shared_ptr<VeltoDebugMenu> CreateSceneLoaderDebugMenu(const std::string& menuName);
// "scenes/ZerkLevel1.scene.json" and "ZerkLevel1" both give "ZerkLevel1".
std::string SceneButtonName(const std::string& scenePath);
