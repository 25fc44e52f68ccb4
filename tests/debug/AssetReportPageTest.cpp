// The page "ASSET REPORT", driven through the recording GUI backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "debug/assets/AssetLogger.h"
#include "debug/assets/AssetReportMenu.h"
#include "engine/platform/Paths.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "tests/debug/DebugPageFixture.h"

namespace debugmenu_test {
namespace {

using VeltoEngine::AssetLogger;
using Texts = std::vector<std::string>;

// Opens the asset report page before each test, so that a test can press its buttons by their text
// with Go and read the answer from the page's information area.
class AssetReportPageTest : public DebugPageTest {
 protected:
  void SetUp() override {
    DebugPageTest::SetUp();
    report = RootPage<AssetReportMenu>();
    // A fatal failure here keeps the test body from running, where report is used without a check.
    ASSERT_NE(report, nullptr) << "the manager builds the page through its builder";
    manager->NavigateTo(report);
    Frame();
  }

  std::shared_ptr<AssetReportMenu> report;
};

TEST_F(AssetReportPageTest, SnapshotButtonsShowTheirSlotsStamp) {
  const Texts fixed{"...", "Show asset report", "Save asset report to file", "Unload unused assets"};
  Texts expected = fixed;
  // The slot buttons come in pairs after the four fixed ones, so save buttons sit at 4, 6 and 8,
  // each followed by its diff button.
  for (const char* n : {"1", "2", "3"}) {
    expected.push_back(std::string("Save snapshot ") + n);
    expected.push_back(std::string("Diff with snapshot ") + n);
  }
  EXPECT_EQ(ButtonTexts(), expected);

  Go("Diff with snapshot 2");
  EXPECT_EQ(report->_pDebugText(), "") << "an empty slot leaves the information area empty";
  Go("Save snapshot 3");
  const Texts after = ButtonTexts();
  ASSERT_EQ(after.size(), expected.size());
  EXPECT_EQ(after[4], "Save snapshot 1");
  EXPECT_EQ(after[6], "Save snapshot 2");
  // Only the button of the slot just saved gains a second line with the date and time; the checks
  // above show the others unchanged.
  EXPECT_TRUE(std::regex_match(after[8], std::regex(R"(Save snapshot 3\n\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
      << after[8];
  // Saving with button 3 must not touch the first slot.
  EXPECT_EQ(AssetLogger::GetSavedSnapshot(0), nullptr);

  // Created after the save, so the difference must show it as one more texture of 8 x 8 x 4 = 256
  // bytes.
  engine::Texture2D::Create(8, 8, "Added");
  Go("Diff with snapshot 3");
  EXPECT_NE(report->_pDebugText().find("<color=#FF0000>  +1 x</color>  256.0 B  Texture2D"), std::string::npos)
      << report->_pDebugText();
  Go("Show asset report");
  EXPECT_EQ(report->_pDebugText(), AssetLogger::CreateSnapshot()->ToString());
}

TEST_F(AssetReportPageTest, SavingAReportSaysWhereOrThatItFailed) {
  Go("Save asset report to file");
  const std::string text = report->_pDebugText();
  std::smatch m;
  // Asserted rather than expected because the path is read from the match's first group next.
  ASSERT_TRUE(std::regex_match(text, m, std::regex("File saved to \"(.*)\"")));
  const std::filesystem::path path(m[1].str());
  EXPECT_EQ(path.parent_path(), std::filesystem::path(engine::Paths::PersistentDataPath()));
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), AssetLogger::CreateSnapshot()->ToString());

  std::ofstream(dataFolder() / "plain-file") << "x";
  // A folder cannot be made beneath a regular file, so the second save has to fail.
  engine::Paths::SetPersistentDataPath((dataFolder() / "plain-file" / "reports").string());
  Go("Save asset report to file");
  EXPECT_EQ(report->_pDebugText().rfind("Failed to save file \"", 0), 0u) << report->_pDebugText();
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "plain-file") ||
              log().Contains(engine::LogType::Error, "plain-file"))
      << "the failure is in the log too";
}

TEST_F(AssetReportPageTest, UnloadingCountsWhatWasReleased) {
  engine::Shader::Register("Test/Idle", engine::Shader::BLIT_VERTEX_SOURCE, "void main() {}");
  // Makes sure the shader is there before the unload, since the count of 1 below stands for it.
  ASSERT_NE(engine::Shader::Find("Test/Idle"), nullptr);
  Go("Unload unused assets");
  EXPECT_EQ(report->_pDebugText(), "Assets unloaded: 1");
  // A second unload finds nothing more to release, so the count is that of the latest run and does
  // not add up.
  Go("Unload unused assets");
  EXPECT_EQ(report->_pDebugText(), "Assets unloaded: 0");
}

}  // namespace
}  // namespace debugmenu_test
