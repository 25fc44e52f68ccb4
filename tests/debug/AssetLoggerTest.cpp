/*
 * Checks the asset reports from their number formats up to the file on disk. Most tests create a
 * few engine assets of known size, take a snapshot or a difference against a saved slot, and
 * compare the resulting text exactly, spaces and colour tags included. Lines and Section cut a
 * report into rows so that a test can look at one kind of asset alone. The expected rows follow
 * from the sizes the tests choose, so changing a texture's dimensions or a clip's length means
 * working out its row again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "debug/assets/AssetLogger.h"
#include "debug/assets/AssetReportFile.h"
#include "debug/assets/AssetReportText.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Content.h"
#include "engine/content/LoadedAssets.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace {

using VeltoEngine::AssetInfo_Texture;
using VeltoEngine::AssetLogger;
namespace Text = VeltoEngine::AssetReportText;
namespace ReportFile = VeltoEngine::AssetReportFile;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Splits at line feeds and drops them. Text after the last line feed is not returned; it fails the
// check below instead.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  EXPECT_TRUE(line.empty()) << "every line ends with a line feed";
  return lines;
}

// The group lines of one kind's section of a report.
std::vector<std::string> Section(const std::string& report, const std::string& kind) {
  const std::vector<std::string> lines = Lines(report);
  const std::string header = std::string(28, '-') + " " + kind + " " + std::string(28, '-');
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != header) continue;
    // Skips the header and the blank line under it, then takes rows up to the next blank line. A
    // section without rows has a blank line at i + 2 already, so it yields nothing.
    for (size_t j = i + 2; j < lines.size() && !lines[j].empty(); ++j) out.push_back(lines[j]);
  }
  return out;
}

// Opened as binary so that the line feeds reach the comparison untranslated.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// At 1000 samples a second the sizes are easy to work out: 0.5 seconds in one channel is 500
// floats, or 2000 bytes.
engine::AudioClip* MemoryClip(const std::string& name, float seconds, int channels = 1) {
  return engine::AudioClip::Create(name, std::vector<float>(static_cast<size_t>(seconds * 1000) * channels, 0.f),
                                   channels, 1000);
}
// Gives the clip a length but no samples. The file it names is not created by the tests.
engine::AudioClip* StreamedClip(const std::string& name, float seconds) {
  return engine::ObjectTable::Create<engine::AudioClip>(name, "/absent/" + name + ".ogg", 1, 1000,
                                                        static_cast<int64_t>(seconds * 1000));
}

class AssetLoggerTest : public engine::testing::EngineTest {};

TEST_F(AssetLoggerTest, NumberAndSizeTextsFollowTheReportFormats) {
  struct Mem {
    int64_t bytes;
    const char* text;
  } sizes[] = {{0, "0.0 B "},          {512, "512.0 B "},           {1536, "1.5 KB"},
               {1 << 20, "1.0 MB"},    {-1536, "-1.5 KB"},          {int64_t(1) << 40, "1.0 TB"}};
  // Units change at steps of 1024, so 1536 bytes give 1.5 KB, and a negative size keeps its sign.
  // Plain bytes end in "B " with a space, which makes that unit as wide as the two-letter ones and
  // keeps columns aligned.
  for (const Mem& m : sizes) EXPECT_EQ(Text::MemSize(m.bytes), m.text) << m.bytes;

  struct Len {
    float seconds;
    const char* text;
  } lengths[] = {{1, "1"}, {1.5f, "1.5"}, {1.234f, "1.23"}, {0, "0"}};
  // At most two decimals are kept and trailing zeros are dropped: 1.234 becomes 1.23, while 1
  // stays 1.
  for (const Len& l : lengths) EXPECT_EQ(Text::Seconds(l.seconds), l.text) << l.seconds;

  struct Diff {
    int64_t number;
    const char* text;
  } diffs[] = {{2, "<color=#FF0000>  +2 x</color>"},
               {-3, "<color=#FFFFFF>  -3 x</color>"},
               {0, "<color=#7F7F7F>  ±0 x</color>"}};  // "±" is two bytes but one character
  // The padding runs inside the colour tags, on the signed text: "+2 x" has four characters and
  // gets two blanks to reach six. "±0 x" must get two as well, although it is five bytes long, so
  // PadLeft has to count characters.
  const auto count = [](const std::string& s) { return Text::PadLeft(s + " x", 6); };
  for (const Diff& d : diffs) EXPECT_EQ(Text::GetNumberString(d.number, nullptr, count, true), d.text);
  // With the last argument false there is neither a sign nor a colour, just the padded number.
  EXPECT_EQ(Text::GetNumberString(2, nullptr, [](const std::string& s) { return Text::PadLeft(s + " x", 5); }, false),
            "  2 x");
  EXPECT_EQ(Text::PadRight("too long", 3), "too long") << "padding never cuts";
}

TEST_F(AssetLoggerTest, EqualAssetsAreGroupedAndTheLargestComeFirst) {
  engine::Texture2D::Create(8, 8, "Tile");
  engine::Texture2D::Create(8, 8, "Tile");
  engine::Texture2D::Create(8, 8, "Tile");
  engine::Texture2D::Create(8, 8, "Tile");
  engine::Texture2D::Create(8, 8, "Tile");  // 5 x 256 B
  engine::Texture2D::Create(16, 16, "Tile");  // another size: its own group, 1 KB
  engine::Texture2D::Create(4, 4, "");
  // Same name, length and channels, one streamed: the load type is not compared.
  MemoryClip("Beep", 0.5f);
  MemoryClip("Beep", 0.5f);
  StreamedClip("Beep", 0.5f);
  StreamedClip("Music", 2.0f);  // holds no samples, yet the longest: first

  const auto snapshot = AssetLogger::CreateSnapshot();
  ASSERT_EQ(snapshot->_textureInfos.size(), 3u);
  // Groups are ordered by their total memory, not by the size of one asset: five textures of 8 x 8
  // x 4 = 256 bytes make 1280, which puts them ahead of the single one of 1024.
  EXPECT_EQ(snapshot->_textureInfos[0]->_count, 5);
  EXPECT_EQ(snapshot->_textureInfos[1]->_count, 1);
  EXPECT_EQ(snapshot->_textureInfos[1]->_memSize, 16 * 16 * 4);
  ASSERT_EQ(snapshot->_audioInfos.size(), 2u);
  // Clips are not ordered by memory, or Music with its 0.0 B would come last.
  EXPECT_EQ(snapshot->_audioInfos[0]->_name, "Music");
  EXPECT_EQ(snapshot->_audioInfos[1]->_count, 3);

  const std::vector<std::string> textures = Section(snapshot->ToString(), "Texture");
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_EQ(textures[0], "  5 x  256.0 B  Texture2D         8*8    format: RGBA32         name: Tile");
  EXPECT_EQ(textures[1], "  1 x    1.0 KB Texture2D        16*16   format: RGBA32         name: Tile");
  // An empty name is printed as a placeholder, so the column is not left blank.
  EXPECT_EQ(textures[2], "  1 x   64.0 B  Texture2D         4*4    format: RGBA32         name: [no name]");
  const std::vector<std::string> audio = Section(snapshot->ToString(), "AudioClip");
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0], "  1 x    0.0 B  length: 2      channels: 1 loadType: Streaming          name: Music");
  // 2.0 KB is one clip's 2000 bytes divided by 1024 and rounded, not the sum over the three. The
  // load type shown is likewise that of the in-memory clips, though the group also holds a
  // streamed one.
  EXPECT_EQ(audio[1], "  3 x    2.0 KB length: 0.5    channels: 1 loadType: DecompressOnLoad   name: Beep")
      << "the memory of a group is its first asset's size";
}

// Fills the snapshot by hand instead of reading the engine's assets, so the whole text can be
// compared character by character.
TEST_F(AssetLoggerTest, AReportListsEveryKindEvenWithoutAssets) {
  AssetLogger::Snapshot snapshot;
  auto texture = std::make_unique<AssetInfo_Texture>();
  texture->_name = "T";
  texture->_type = "Texture2D";
  texture->_width = 16;
  texture->_height = 8;
  texture->_format = "RGBA32";
  texture->_memSize = 512;
  texture->_count = 2;
  snapshot._textureInfos.push_back(std::move(texture));
  // The first number is printed as the GameObject count, the second as the total.
  snapshot.SetTotals(3, 345);

  // Each label and its blanks are sized so that the counts end in the same column, the eighteenth:
  // "Texture:" is 8 characters, plus 9 blanks and one digit; "All:" is 4, plus 11 blanks and three
  // digits. The texture total is 2 x 512 bytes, hence 1.0 KB. Every section is a header, a blank
  // line, its rows and two more blank lines, so an empty one still prints its header.
  const std::string expected =
      "Texture:" + Blanks(9) + "2 (   1.0 KB)\n" +
      "Shader:" + Blanks(10) + "0 (   0.0 B )\n" +
      "AudioClip:" + Blanks(7) + "0 (   0.0 B )\n" +
      "Mesh:" + Blanks(12) + "0 (   0.0 B )\n" +
      "Material:" + Blanks(8) + "0 (   0.0 B )\n" +
      "GameObject:" + Blanks(6) + "3\n" +
      "All:" + Blanks(11) + "345\n" +
      "\n" +
      std::string(28, '-') + " Texture " + std::string(28, '-') + "\n\n" +
      "  2 x  512.0 B  Texture2D        16*8    format: RGBA32         name: T\n" + "\n\n" +
      std::string(28, '-') + " Shader " + std::string(28, '-') + "\n\n\n\n" +
      std::string(28, '-') + " AudioClip " + std::string(28, '-') + "\n\n\n\n" +
      std::string(28, '-') + " Mesh " + std::string(28, '-') + "\n\n\n\n" +
      std::string(28, '-') + " Material " + std::string(28, '-') + "\n\n\n\n";
  EXPECT_EQ(snapshot.ToString(), expected);
}

TEST_F(AssetLoggerTest, ADifferenceListsOnlyTheChanges) {
  engine::Material::Create("Unlit/Color", "Kept");
  engine::Texture2D::Create(8, 8, "Gone");
  engine::Mesh::Create("Quad");
  // Slot 0 now holds one material, one texture and one mesh, the state that both differences below
  // are measured against.
  AssetLogger::SaveSnapshot(0);
  const std::string unchanged = AssetLogger::GetDiffWithSavedSnapshot(0)->ToString(true);
  const std::vector<std::string> lines = Lines(unchanged);
  EXPECT_EQ(lines[0], "Texture:     <color=#7F7F7F>    ±0</color> (<color=#7F7F7F>  ±0.0 B </color>)");
  // Rows 0 to 4 are the asset kinds, row 5 is GameObject and row 6 is the total.
  EXPECT_EQ(lines[6], "All:         <color=#7F7F7F>    ±0</color>");
  for (const char* kind : {"Texture", "Shader", "AudioClip", "Mesh", "Material"})
    EXPECT_TRUE(Section(unchanged, kind).empty()) << kind;

  // Relies on "Gone" being the first loaded texture, as the expected row below names it.
  engine::DestroyImmediate(engine::LoadedAssets::OfKind(engine::EAssetKind::TEXTURE).front());
  engine::Mesh::Create("Quad");
  engine::Mesh::Create("Quad");
  engine::GameObject::Create("new");
  const std::string changed = AssetLogger::GetDiffWithSavedSnapshot(0)->ToString(true);
  // The texture no longer exists, so its size and format in this row can only come from the saved
  // snapshot.
  EXPECT_EQ(Section(changed, "Texture"),
            std::vector<std::string>{"<color=#FFFFFF>  -1 x</color>  256.0 B  Texture2D         8*8    format: RGBA32"
                                     "         name: Gone"});
  const std::vector<std::string> meshes = Section(changed, "Mesh");
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0].substr(0, 30), "<color=#FF0000>  +2 x</color> ") << "the change, not the new count of 3";
  const std::vector<std::string> summary = Lines(changed);
  EXPECT_EQ(summary[5], "GameObject:  <color=#FF0000>    +1</color>");
  EXPECT_EQ(summary[6], "All:         <color=#FF0000>    +3</color>")
      << "a new object and its transform, two meshes, one texture fewer";
}

TEST_F(AssetLoggerTest, SlotsGrowWithEmptyEntriesAndRefuseNegativeIndices) {
  // Saving into slot 2 first leaves slots 0 and 1 present but empty. Index 3 lies past the end and
  // -1 before the start; both must answer null like an empty slot.
  AssetLogger::SaveSnapshot(2);
  struct Case {
    int index;
    bool filled;
  } cases[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(AssetLogger::GetSavedSnapshot(c.index) != nullptr, c.filled) << c.index;
    EXPECT_EQ(AssetLogger::GetDiffWithSavedSnapshot(c.index) != nullptr, c.filled) << c.index;
  }
  // A refused save must log an error and leave the slots as they were.
  AssetLogger::SaveSnapshot(-1);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AssetLogger] SaveSnapshot: refused the slot -1"));
  EXPECT_EQ(AssetLogger::GetSavedSnapshot(3), nullptr);
}

// A scene from a file, then a report of it written to the data folder.
TEST_F(AssetLoggerTest, TheSavedReportDescribesTheLoadedScene) {
  const auto content = dataFolder() / "content";
  std::filesystem::create_directories(content / "scenes");
  std::ofstream(content / "scenes" / "build.json") << R"({"scenes": ["Shelves"]})";
  std::ofstream(content / "scenes" / "Shelves.scene.json") << R"({"objects": [
      {"name": "Rack", "children": [{"name": "Shelf A"}, {"name": "Shelf B"}]},
      {"name": "Lamp"}]})";
  engine::Paths::SetContentPath(content.string());
  engine::Content::Initialise();
  // Saved before the scene is loaded, so that the difference holds only what the scene and the
  // texture below add.
  AssetLogger::SaveSnapshot(0);
  ASSERT_NE(engine::SceneManager::LoadScene("Shelves"), nullptr);
  StepFrame();
  engine::Texture2D::Create(32, 32, "ShelfLabel");

  const std::string diff = AssetLogger::GetDiffWithSavedSnapshot(0)->ToString(true);
  // Children count as well: Rack, Shelf A, Shelf B and Lamp make four.
  EXPECT_EQ(Lines(diff)[5], "GameObject:  <color=#FF0000>    +4</color>") << "the scene's four objects";
  // 32 x 32 pixels of 4 bytes are 4096 bytes, hence 4.0 KB.
  EXPECT_EQ(Section(diff, "Texture"),
            std::vector<std::string>{"<color=#FF0000>  +1 x</color>    4.0 KB Texture2D        32*32   format: RGBA32"
                                     "         name: ShelfLabel"});

  // One time point serves both the save and the expected name, so a second ticking over in between
  // cannot make them differ.
  const auto now = std::chrono::system_clock::now();
  const ReportFile::Result saved = ReportFile::SaveReport(now);
  ASSERT_TRUE(saved._saved);
  const std::filesystem::path path(saved._path);
  EXPECT_EQ(path.parent_path(), std::filesystem::path(engine::Paths::PersistentDataPath()));
  EXPECT_TRUE(std::regex_match(path.filename().string(),
                               std::regex(R"(asset_report_\d\d-\d\d-\d\d_\d\d\.\d\d\.\d\d\.txt)")));
  EXPECT_EQ(path.filename().string(), ReportFile::FileName(now));
  // The file is compared with a fresh snapshot, which matches only while no asset or object is
  // created or destroyed after the save. Creating one between the two breaks this check.
  EXPECT_EQ(ReadFile(saved._path), AssetLogger::CreateSnapshot()->ToString());
  EXPECT_EQ(ReportFile::Message(saved), "File saved to \"" + saved._path + "\"");
}

TEST_F(AssetLoggerTest, AReportThatCannotBeWrittenSaysSo) {
  // A folder path that runs through a file cannot be made, whoever runs the test.
  std::ofstream(dataFolder() / "plain-file") << "x";
  engine::Paths::SetPersistentDataPath((dataFolder() / "plain-file" / "reports").string());
  const ReportFile::Result result = ReportFile::SaveReport(std::chrono::system_clock::now());
  EXPECT_FALSE(result._saved);
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the text.
  EXPECT_EQ(ReportFile::Message(result).rfind("Failed to save file \"", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(result._path));
}

TEST_F(AssetLoggerTest, FileNamesAndStampsUseTheLocalClock) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  // Months count from 0, so this is January. Day 5 and month 1 differ, which lets the expected
  // texts prove that the day comes first, and the one-digit values prove the padding with zeros.
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = 9;
  // A negative value lets mktime work out whether daylight saving time applies, so the local hour
  // stays 7 in any time zone.
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(ReportFile::FileName(when), "asset_report_05-01-26_07.08.09.txt");
  EXPECT_EQ(ReportFile::DefaultDateTimeText(when), "05/01/2026 07:08:09");
}

}  // namespace
