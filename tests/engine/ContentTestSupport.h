#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContentTestTypes.h"
#include "engine/content/Content.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace content_test {

// A fresh content folder per test, with the scene builder installed.
class ContentTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _root = dataFolder() / "content";
    for (const char* folder : {"scenes", "templates", "assets", "text"})
      std::filesystem::create_directories(_root / folder);
    engine::Paths::SetContentPath(_root.string());
    CtProbe::Events().clear();
  }

  void Write(const std::string& relative, const std::string& text) {
    std::ofstream out(_root / relative, std::ios::binary | std::ios::trunc);
    out << text;
  }

  // Writes scenes/NAME.scene.json for each scene and the build list, then initialises.
  void WriteScenes(const std::vector<std::pair<std::string, std::string>>& scenes) {
    std::string list;
    for (auto& [name, text] : scenes) {
      Write("scenes/" + name + ".scene.json", text);
      list += (list.empty() ? "\"" : ", \"") + name + "\"";
    }
    Write("scenes/build.json", "{\"scenes\": [" + list + "]}");
    engine::Content::Initialise();
  }

  // Loads a one-scene build made of `objects` (the text of a JSON array).
  engine::Scene* LoadObjects(const std::string& objects, const std::string& name = "Test") {
    WriteScenes({{name, "{\"objects\": " + objects + "}"}});
    return engine::SceneManager::LoadScene(name);
  }

  static engine::GameObject* Root(engine::Scene* scene, const std::string& name) {
    if (!scene) return nullptr;
    for (engine::GameObject* go : scene->GetRootGameObjects())
      if (go->GetName() == name) return go;
    return nullptr;
  }

  size_t ErrorCount() const { return const_cast<ContentTest*>(this)->log().Count(engine::LogType::Error); }

  std::filesystem::path _root;
};

}  // namespace content_test
