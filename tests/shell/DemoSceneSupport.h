#pragma once

// A scene built from the project's real screen templates and clips: the
// screen manager with its main canvas, a UI camera, the UI event dispatcher,
// the back-key handler and the start-up queue with the screen loader job
// (DemoScreenA shows first). The content folder is a copy of the project's
// templates and assets, so that a test can add scenes of its own.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/Content.h"
#include "engine/platform/Paths.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace demoscene {

inline const char* kScreensScene = R"({"objects": [
  {"id": 3, "name": "Screens", "components": [{"type": "ScreenFacade",
    "fields": {"_bguiMainCanvas": {"ref": 5}, "_bguiUICamera": {"ref": 2}, "_screenFlowCountMax": 4}}],
   "children": [
     {"id": 4, "name": "MainCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "id": 5}]},
     {"id": 1, "name": "UICamera", "components": [{"type": "Camera", "id": 2,
       "fields": {"clearFlags": "SOLID_COLOR", "backgroundColor": [0, 0, 0, 1]}}]},
     {"id": 6, "name": "EventSystem", "components": [{"type": "EventSystem"}, {"type": "StandaloneInputModule"}]},
     {"id": 7, "name": "BackButtonHandler", "components": [{"type": "BackButtonHandler"}]}]},
  {"id": 8, "name": "Startup", "components": [{"type": "InitialisationFacade"}],
   "children": [{"id": 9, "name": "ScreenLoader", "components": [{"type": "ScreenLoader", "fields": {
     "screensToLoad": [
       {"screenBase": {"template": "DemoScreenA"}, "immediatelyShowOnLoad": true},
       {"screenBase": {"template": "DemoScreenB"}},
       {"screenBase": {"template": "DemoPopup"}},
       {"screenBase": {"template": "LoadingScreen"}},
       {"screenBase": {"template": "ErrorScreen"}}]}}]}]}
]})";

class DemoSceneTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Screen::SetResolution(800, 600, false);
    const std::filesystem::path packaged = engine::Paths::ContentPath();
    _root = dataFolder() / "content";
    std::filesystem::create_directories(_root);
    for (const char* folder : {"templates", "assets"})
      std::filesystem::copy(packaged / folder, _root / folder, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(_root / "scenes");
    engine::Paths::SetContentPath(_root.string());
  }

  void WriteScene(const std::string& name, const std::string& text) {
    std::ofstream(_root / "scenes" / (name + ".scene.json"), std::ios::binary | std::ios::trunc) << text;
  }
  // Writes the scenes and the build list, then loads the first.
  void LoadBuild(const std::vector<std::pair<std::string, std::string>>& scenes) {
    std::string list;
    for (auto& [name, text] : scenes) {
      WriteScene(name, text);
      list += (list.empty() ? "\"" : ", \"") + name + "\"";
    }
    std::ofstream(_root / "scenes" / "build.json", std::ios::binary | std::ios::trunc)
        << "{\"scenes\": [" + list + "]}";
    engine::Content::Initialise();
    engine::SceneManager::LoadScene(scenes.front().first);
  }

  std::filesystem::path _root;
};

}  // namespace demoscene
