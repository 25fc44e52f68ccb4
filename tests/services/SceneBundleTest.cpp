// Scenes loaded from bundle files through the scene loader, the registered
// bundle source and the global download queue.
#include <zip.h>

#include <chrono>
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
#include "LoopbackServer.h"

namespace {

namespace fs = std::filesystem;

// A zip archive written by libzip itself, entries in the given order.
std::string Zip(const std::map<std::string, std::string>& entries) {
  // The process id keeps test programs that run side by side from writing the same file. Within
  // one process the file is read and removed before the function returns, so the name can be used
  // again.
  const fs::path path = fs::temp_directory_path() / ("bundle-" + std::to_string(::getpid()) + ".zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, data] : entries) {
    // The last argument, 0, tells libzip not to free the buffer. It does not copy the bytes
    // either, so `data` must stay alive until zip_close; it does, because it refers into the
    // caller's map.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
  }
  // libzip writes the archive on close, so the file can be read back only after this line.
  zip_close(archive);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  fs::remove(path);
  return bytes;
}

// One root object whose name tells the tests which bundle a loaded scene came from.
const char* kBundledScene = R"({"objects": [{"name": "FromBundle"}]})";

// Sets up a content folder with a build list and a Boot scene, then loads "Bundled" through a
// SceneLoader. Tests place bundle files by hand; RemoteSceneBundleTest builds on this with a
// server.
class SceneBundleTest : public engine::testing::EngineTest {
 protected:
  fs::path content;

  void SetUp() override {
    EngineTest::SetUp();
    content = dataFolder() / "content";
    // The build lists both scenes, but only Boot gets a scene file. "Bundled" can therefore be
    // loaded only from a bundle.
    Write(content / "scenes" / "build.json", R"({"scenes": ["Boot", "Bundled"]})");
    Write(content / "scenes" / "Boot.scene.json", R"({"objects": []})");
    // The content path must be set before Content is initialised, and the files above must exist
    // before Boot is loaded. Boot is then the active scene that a failed load has to leave in
    // place.
    engine::Paths::SetContentPath(content.string());
    engine::Content::Initialise();
    engine::SceneManager::LoadScene("Boot");
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes as they are; these are zip archives, and the remote tests
    // compare them byte for byte. The temporary stream closes at the end of the statement, so the
    // file is complete on return.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The bundle's place in the data folder. Downloads are kept here too, which is why the remote
  // tests read this file back.
  fs::path PersistentBundle() const { return dataFolder() / "Android" / "Bundled.assetbundle"; }
  fs::path PackagedBundle() const { return content / "Android" / "Bundled.assetbundle"; }

  // Loads "Bundled" from its bundle; the completion's answer, or nothing.
  // The frames hold the clock: a loopback transfer arrives in real time,
  // and a no-progress time-out on a moving clock would race it on a busy
  // machine (a retry is one more hit on the server). The real-time bound
  // only guards against a hang.
  std::optional<bool> Load(bool assetbundle = true) {
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
    loader->levelName = "Bundled";
    loader->assetbundle = assetbundle;
    // Tests load "Bundled" several times in a row. The flag asks for a real load even when that
    // scene is already there.
    loader->forceLoadIfAlreadyLoaded = true;
    std::optional<bool> result;
    loader->AttemptLoadLevel([&](bool ok) { result = ok; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!result && std::chrono::steady_clock::now() < deadline) {
      StepFrame(0);
      // The pause gives a server running in real time a chance to work, as the frames themselves
      // do not advance the clock.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return result;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  static bool HasObject(const std::string& name) {
    // Looks at root objects only. A scene that is not loaded gives the same false as a missing
    // name, so tests check the load result first.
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
  // The data folder's bundle is still there, so only the order of search decides. "Packaged" must
  // be present and "FromBundle" gone, which also shows that the earlier scene was replaced.
  EXPECT_EQ(Load(), std::optional<bool>(true));
  EXPECT_TRUE(HasObject("Packaged"));
  EXPECT_FALSE(HasObject("FromBundle"));
}

TEST_F(SceneBundleTest, BrokenBundlesAreRefusedClearly) {
  // Cutting this archive in half removes its end, where a zip keeps its directory. The
  // "../escape.json" archive also holds a good scene file, so one bad entry is enough to refuse
  // the whole bundle.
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
      {"empty scene", Zip({{"scenes/Bundled.scene.json", ""}}), "holds a scene that cannot be read"},
      {"malformed scene", Zip({{"scenes/Bundled.scene.json", R"({"objects": [{"name": )"}}),
       "holds a scene that cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    Write(PersistentBundle(), c.bytes);
    // False rather than nullopt: a broken bundle ends the load with an answer and does not leave
    // the completion pending. No case succeeds, so Boot is the active scene throughout.
    EXPECT_EQ(Load(), std::optional<bool>(false));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, c.logged));
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Boot");
  }
  // From the bundle's Android folder, "../escape.json" points into the data folder. Both that
  // place and the Android folder itself must stay free of the file.
  EXPECT_FALSE(fs::exists(dataFolder() / "escape.json"));
  EXPECT_FALSE(fs::exists(dataFolder() / "Android" / "escape.json"));
}

TEST_F(SceneBundleTest, NoBundleFileLeavesTheCompletionPendingAndAnUnlistedSceneFailsAtOnce) {
  auto* loader = engine::GameObject::Create("Loader")->AddComponent<SceneLoader>();
  loader->assetbundle = true;
  loader->levelName = "Bundled";
  // Declared outside the loop because the callback keeps a reference to it and is called only
  // during a later attempt.
  std::optional<bool> missing;
  EXPECT_FALSE(loader->AttemptLoadLevel([&](bool ok) { missing = ok; }));
  EXPECT_EQ(missing, std::nullopt) << "no bundle file: pending until the next attempt";
  // One name with a path in it and one that build.json does not list. Both are answered false
  // inside the call, with no frame run, unlike the missing bundle above.
  for (const char* name : {"../Bundled", "Unlisted"}) {
    loader->levelName = name;
    std::optional<bool> result;
    EXPECT_FALSE(loader->AttemptLoadLevel([&](bool ok) { result = ok; })) << name;
    EXPECT_EQ(result, std::optional<bool>(false)) << name;
  }
  EXPECT_EQ(missing, std::optional<bool>(false)) << "the next attempt reported the pending completion";
}

// Bundles from a loopback server: the download is kept as the bundle file in
// the data folder and used while in date; a bad download never replaces it.
class RemoteSceneBundleTest : public SceneBundleTest {
 protected:
  // The server is a member and so exists before SetUp, which makes its address available here. The
  // base fixture goes first because it prepares the content and loads Boot.
  void SetUp() override {
    SceneBundleTest::SetUp();
    SceneLoader::SetBundleServerUrl(server.Url("/files/"));
  }
  services_test::LoopbackServer server;
};

TEST_F(RemoteSceneBundleTest, ABundleIsDownloadedCachedAndLoadedByName) {
  const std::string bundle = Zip({{"scenes/Bundled.scene.json", kBundledScene}});
  // One hour in date, far longer than the test takes, so later loads need not ask the server
  // again.
  server.Serve(bundle, "max-age=3600", false);
  EXPECT_EQ(Load(), std::optional<bool>(true));
  EXPECT_TRUE(HasObject("FromBundle"));
  EXPECT_EQ(server.Hits("/files"), 1);
  // The kept file equals the download byte for byte, and the response headers are stored beside
  // it; they hold the max-age that decides how long the file may be used.
  EXPECT_EQ(Read(PersistentBundle()), bundle);
  EXPECT_NE(Read(dataFolder() / "Android" / "Bundled_headerInfo.txt").find("max-age=3600"), std::string::npos);

  // In date: the next load by name reads the cache file, also for a scene
  // of the build that ships without its scene file.
  for (bool assetbundle : {true, false}) {
    EXPECT_EQ(Load(assetbundle), std::optional<bool>(true)) << assetbundle;
    EXPECT_TRUE(HasObject("FromBundle"));
  }
  // Three loads, one download.
  EXPECT_EQ(server.Hits("/files"), 1);
}

TEST_F(RemoteSceneBundleTest, ABadDownloadIsRefusedAndTheCachedBundleStays) {
  // Never in date, so every load asks the server again.
  const std::string good = Zip({{"scenes/Bundled.scene.json", kBundledScene}});
  server.Serve(good, "no-cache", false);
  // This first load leaves the good bundle and its headers in the data folder. They are the
  // baseline that each bad download below is compared with, so the test stops if it fails.
  ASSERT_EQ(Load(), std::optional<bool>(true));
  const std::string headers = Read(dataFolder() / "Android" / "Bundled_headerInfo.txt");

  // "cut short" announces good bytes but breaks off the transfer, so it fails as a fetch. The
  // other cases arrive complete and are refused for what they contain.
  const struct {
    const char* what;
    std::string bytes;
    bool cutShort;
    const char* logged;
  } cases[] = {
      {"cut short", good, true, "could not be fetched"},
      {"truncated archive", good.substr(0, good.size() / 2), false, "was refused"},
      {"not an archive", "<html>not found</html>", false, "was refused"},
      {"another scene's bundle", Zip({{"scenes/Other.scene.json", kBundledScene}}), false,
       "holds no scenes/Bundled.scene.json"},
      {"empty scene", Zip({{"scenes/Bundled.scene.json", ""}}), false, "holds a scene that cannot be read"},
      {"not a scene document", Zip({{"scenes/Bundled.scene.json", "[1, 2]"}}), false,
       "holds a scene that cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    server.Serve(c.bytes, "no-cache", c.cutShort);
    // Compared with "greater than" and not "plus one", because a retry may add further hits. At
    // least one new hit proves that the answer did not come from the cached file.
    const int hitsBefore = server.Hits("/files");
    EXPECT_EQ(Load(), std::optional<bool>(false));
    EXPECT_GT(server.Hits("/files"), hitsBefore);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, c.logged));
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "Scene \"Bundled\" could not be read from its bundle"));
    // Bundle and headers are checked together: new headers next to the old bundle would describe
    // the wrong file.
    EXPECT_EQ(Read(PersistentBundle()), good);
    EXPECT_EQ(Read(dataFolder() / "Android" / "Bundled_headerInfo.txt"), headers);
  }
  // The server mended: the same load succeeds again.
  server.Serve(good, "no-cache", false);
  EXPECT_EQ(Load(), std::optional<bool>(true));
}

TEST(AssetBundleTest, EntriesReadBackAndLimitsHold) {
  std::string error;
  // The length is passed for "\0x" because the entry starts with a zero byte, at which a plain C
  // string would end. The two bytes must come back whole.
  const auto bundle = engine::AssetBundle::FromBytes(Zip({{"a/b.txt", "bee"}, {"c.bin", std::string("\0x", 2)}}), error);
  ASSERT_NE(bundle, nullptr) << error;
  ASSERT_NE(bundle->Find("a/b.txt"), nullptr);
  EXPECT_EQ(*bundle->Find("a/b.txt"), "bee");
  EXPECT_EQ(*bundle->Find("c.bin"), std::string("\0x", 2));
  EXPECT_EQ(bundle->Find("missing"), nullptr);
  // An absolute path, a path that climbs out, and a backslash. "a/../../b" goes down one folder
  // and up two, so it ends above the bundle's root.
  for (const char* name : {"/abs.txt", "a/../../b", "a\\b"}) {
    EXPECT_EQ(engine::AssetBundle::FromBytes(Zip({{name, "x"}}), error), nullptr) << name;
  }
  EXPECT_EQ(engine::AssetBundle::FromBytes("", error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
