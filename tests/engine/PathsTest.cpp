/*
 * Checks where the engine finds its persistent data and content folders, and what it does when the
 * data folder can't be made. The fixture first clears the override its base set, then tests change
 * environment variables through a scoped helper or set a path in code, and compare the result with
 * a path inside the temporary test folder. Overrides live in static state of Paths, so tests reset
 * it midway to show the fallback returning.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using engine::Paths;

// Sets or clears environment variables for one test and puts them back.
class ScopedEnvironment {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    // The old value is copied into _saved before setenv runs, since the pointer from getenv may
    // not survive the change.
    const char* old = std::getenv(name.c_str());
    _saved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  ~ScopedEnvironment() {
    // Undone newest first: a variable set four times has four entries, and the oldest one, the
    // value from before the test, must be written last.
    for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

class PathsTest : public engine::testing::EngineTest {
 protected:
  // The base fixture points the data folder at its temporary folder; these
  // tests look at where the folder comes from when nothing overrides it.
  void SetUp() override {
    EngineTest::SetUp();
    Paths::ResetForTests();
  }
  std::string Folder(const std::string& name) const { return (dataFolder() / name).string(); }
  ScopedEnvironment env;
};

// For the three inputs nullopt means unset, while an empty string means set but empty.
struct DataFolderCase {
  const char* name;
  std::optional<std::string> dataDir, xdgDataHome, home;  // relative to the test folder
  std::string expected;
};

TEST_F(PathsTest, PersistentDataPathFollowsTheOverridesInOrder) {
  const std::vector<DataFolderCase> cases = {
      {"data dir variable first", "own", "xdg", "home", "own"},
      {"then XDG data home", std::nullopt, "xdg", "home", "xdg/warehouse-forklift"},
      {"then the home folder", std::nullopt, std::nullopt, "home", "home/.local/share/warehouse-forklift"},
      {"empty variables count as unset", "", "", "home", "home/.local/share/warehouse-forklift"},
  };
  for (const DataFolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only non-empty values get the folder prefix. Prefixing "" would give a real path, and the
    // empty-variable case would no longer test anything.
    auto inFolder = [&](const std::optional<std::string>& v) {
      return v && !v->empty() ? std::optional<std::string>(Folder(*v)) : v;
    };
    // All three are set on every pass, so neither the previous case nor the machine's own
    // environment can decide the result.
    env.Set(Paths::DATA_DIR_VARIABLE, inFolder(c.dataDir));
    env.Set("XDG_DATA_HOME", inFolder(c.xdgDataHome));
    env.Set("HOME", inFolder(c.home));
    // No reset between cases: the loop relies on the path following the environment at each call.
    const std::string path = Paths::PersistentDataPath();
    EXPECT_EQ(path, Folder(c.expected));
    EXPECT_TRUE(fs::is_directory(path)) << "made when asked for";
  }
}

TEST_F(PathsTest, RelativeXdgDataHomeIsIgnored) {
  env.Set(Paths::DATA_DIR_VARIABLE, std::nullopt);
  env.Set("XDG_DATA_HOME", "relative/share");
  // HOME gives the fallback an absolute folder inside the test folder, which shows the relative
  // value was passed over.
  env.Set("HOME", Folder("home"));
  EXPECT_EQ(Paths::PersistentDataPath(), Folder("home/.local/share/warehouse-forklift"));
}

TEST_F(PathsTest, SetPersistentDataPathWinsUntilReset) {
  env.Set(Paths::DATA_DIR_VARIABLE, Folder("from variable"));
  Paths::SetPersistentDataPath(Folder("set/in code"));
  EXPECT_EQ(Paths::PersistentDataPath(), Folder("set/in code"));
  EXPECT_TRUE(fs::is_directory(Folder("set/in code")));
  Paths::ResetForTests();
  EXPECT_EQ(Paths::PersistentDataPath(), Folder("from variable"));
}

TEST_F(PathsTest, ContentPathIsTheBuildsContentFolderUnlessSet) {
  EXPECT_EQ(Paths::ContentPath(), WAREHOUSE_CONTENT_DIR);
  Paths::SetContentPath(Folder("assets"));
  EXPECT_EQ(Paths::ContentPath(), Folder("assets"));
  Paths::ResetForTests();
  EXPECT_EQ(Paths::ContentPath(), WAREHOUSE_CONTENT_DIR);
}

TEST_F(PathsTest, UncreatableFolderIsReported) {
  const std::string blocker = Folder("a file");
  std::FILE* f = std::fopen(blocker.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A regular file stands where a parent folder is needed, so creation fails whatever the user's
  // permissions. The path is still returned, and the failure shows only in the log.
  Paths::SetPersistentDataPath(blocker + "/inside");
  EXPECT_EQ(Paths::PersistentDataPath(), blocker + "/inside");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[Paths] PersistentDataPath: cannot create " + blocker));
}

}  // namespace
