// Scenes loaded from bundle files through the scene loader, the registered
// bundle source and the global download queue.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/content/AssetBundle.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "shell/scenes/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

// A zip archive written by libzip itself, entries in the given order.
std::string Zip(const std::map<std::string, std::string>& entries) {
  const fs::path path = fs::temp_directory_path() / ("bundle-" + std::to_string(::getpid()) + ".zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, data] : entries) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
  }
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  fs::remove(path);
  return bytes;
}

const char* kBundledScene = R"({"objects": [{"name": "FromBundle"}]})";

class SceneBundleTest : public engine::testing::EngineTest {
 protected:
  fs::path content;

  void SetUp() override {
    EngineTest::SetUp();
    content = dataFolder() / "content";
    Write(content / "scenes" / "build.json", R"({"scenes": ["Boot", "Bundled"]})");
    Write(content / "scenes" / "Boot.scene.json", R"({"objects": []})");
    engine::Paths::SetContentPath(content.string());
    engine::Content::Initialise();
    engine::SceneManager::LoadScene("Boot");
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  fs::path PersistentBundle() const { return dataFolder() / "Android" / "Bundled.assetbundle"; }
  fs::path PackagedBundle() const { return content / "Android" / "Bundled.assetbundle"; }

  // Loads "Bundled" from its bundle; the completion's answer, or nothing.
  std::optional<bool> Load() {
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
    loader->levelName = "Bundled";
    loader->assetbundle = true;
    loader->forceLoadIfAlreadyLoaded = true;
    std::optional<bool> result;
    loader->AttemptLoadLevel([&](bool ok) { result = ok; });
    for (int i = 0; i < 200 && !result; ++i) StepFrame(0.02);
    return result;
  }
  static bool HasObject(const std::string& name) {
    engine::Scene* scene = engine::SceneManager::GetSceneByName("Bundled");
    if (!scene) return false;
    for (engine::GameObject* root : scene->GetRootGameObjects())
      if (root->GetName() == name) return true;
    return false;
  }
};

TEST_F(SceneBundleTest, ASceneLoadsFromItsBundleInTheDataFolderOrThePackagedContent) {
  Write(PersistentBundle(), Zip({{"scenes/Bundled.scene.json", kBundledScene}}));
  EXPECT_EQ(Load(), std::optional<bool>(true));
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Bundled");
  EXPECT_TRUE(HasObject("FromBundle"));

  // The packaged bundle comes first when both exist.
  Write(PackagedBundle(), Zip({{"scenes/Bundled.scene.json", R"({"objects": [{"name": "Packaged"}]})"}}));
  EXPECT_EQ(Load(), std::optional<bool>(true));
  EXPECT_TRUE(HasObject("Packaged"));
  EXPECT_FALSE(HasObject("FromBundle"));
}

TEST_F(SceneBundleTest, BrokenBundlesAreRefusedClearly) {
  const std::string good = Zip({{"scenes/Bundled.scene.json", kBundledScene}});
  const struct {
    const char* what;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "was refused"},
      {"not an archive", "plain text, not a zip", "was refused"},
      {"leaves its folder", Zip({{"../escape.json", "{}"}, {"scenes/Bundled.scene.json", kBundledScene}}),
       "would leave the bundle's folder"},
      {"no scene file", Zip({{"scenes/Other.scene.json", kBundledScene}}), "holds no scenes/Bundled.scene.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    Write(PersistentBundle(), c.bytes);
    EXPECT_EQ(Load(), std::optional<bool>(false));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, c.logged));
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Boot");
  }
  EXPECT_FALSE(fs::exists(dataFolder() / "escape.json"));
  EXPECT_FALSE(fs::exists(dataFolder() / "Android" / "escape.json"));
}

TEST_F(SceneBundleTest, NoBundleFileOrAnUnlistedSceneFailsAtOnce) {
  auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
  loader->assetbundle = true;
  for (const char* name : {"Bundled", "../Bundled", "Unlisted"}) {
    loader->levelName = name;
    std::optional<bool> result;
    EXPECT_FALSE(loader->AttemptLoadLevel([&](bool ok) { result = ok; })) << name;
    EXPECT_EQ(result, std::optional<bool>(false)) << name;
  }
}

TEST(AssetBundleTest, EntriesReadBackAndLimitsHold) {
  std::string error;
  const auto bundle = engine::AssetBundle::FromBytes(Zip({{"a/b.txt", "bee"}, {"c.bin", std::string("\0x", 2)}}), error);
  ASSERT_NE(bundle, nullptr) << error;
  ASSERT_NE(bundle->Find("a/b.txt"), nullptr);
  EXPECT_EQ(*bundle->Find("a/b.txt"), "bee");
  EXPECT_EQ(*bundle->Find("c.bin"), std::string("\0x", 2));
  EXPECT_EQ(bundle->Find("missing"), nullptr);
  for (const char* name : {"/abs.txt", "a/../../b", "a\\b"}) {
    EXPECT_EQ(engine::AssetBundle::FromBytes(Zip({{name, "x"}}), error), nullptr) << name;
  }
  EXPECT_EQ(engine::AssetBundle::FromBytes("", error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
