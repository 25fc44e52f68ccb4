/*
 * Checks how build settings held as KEY=VALUE lines are loaded, split and converted, and how a
 * version string becomes numbers. The settings are reached through static functions: the first
 * getter loads the text resource from the content folder, later ones use what was kept, and
 * Initialize puts a given text in its place. Width and height are cached separately and survive a
 * new Initialize, so a test that needs them read afresh calls ResetForTests first. The fixture
 * sets the content path before any getter runs.
 */
#include "foundation/build/QuillBuildInfo.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"

namespace {

using Version = AppVersionFacade::VersionNumber;

class QuillBuildInfoTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Paths::SetContentPath(dataFolder().string());
  }
  // Packs a "BuildInfo" text resource into this test's content folder.
  void Pack(const std::string& text) {
    std::filesystem::create_directories(dataFolder() / "text");
    // Binary mode keeps each line ending as written, which the \r\n cases depend on. The temporary
    // stream closes at the end of the statement, so the file is complete before a getter reads it.
    std::ofstream(dataFolder() / "text" / "BuildInfo.txt", std::ios::binary) << text;
  }
};

TEST_F(QuillBuildInfoTest, MissingResourceGivesEveryDefault) {
  EXPECT_EQ(QuillBuildInfo::GetData(), "");
  struct Case {
    // Only getters that return a string fit this pointer type; the flags, languages and sizes are
    // checked one by one after the loop.
    std::string (*getter)();
    const char* expected;
  };
  const Case cases[] = {
      {&QuillBuildInfo::_pAppName, "VANMOL"},        {&QuillBuildInfo::_pBambooVersion, "0"},
      {&QuillBuildInfo::_pBuildDate, "1985-08-26 01:20:00"}, {&QuillBuildInfo::_pBuildId, "Internal"},
      {&QuillBuildInfo::_pBundleId, ""},             {&QuillBuildInfo::_pBundleVersion, "0"},
      {&QuillBuildInfo::_pCertificate, ""},          {&QuillBuildInfo::_pDefines, ""},
      {&QuillBuildInfo::_pDeviceCapabilities, ""},   {&QuillBuildInfo::_pOsVersion, ""},
      {&QuillBuildInfo::_pPlatform, "Web"},          {&QuillBuildInfo::_pProject, "VANMOL"},
      {&QuillBuildInfo::_pProjectCode, "VANMOL"},    {&QuillBuildInfo::_pTitle, "Project Title"},
      {&QuillBuildInfo::_pVersion, "0"},             {&QuillBuildInfo::_pColour, "#000"},
      {&QuillBuildInfo::_pExportFormat, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.getter(), c.expected);
  EXPECT_FALSE(QuillBuildInfo::_pSplitApk());
  EXPECT_FALSE(QuillBuildInfo::_pWantAab());
  EXPECT_FALSE(QuillBuildInfo::_pWantBitcode());
  EXPECT_TRUE(QuillBuildInfo::_pLanguages().empty());
  // Without WIDTH and HEIGHT the sizes fall back to those of the screen.
  EXPECT_EQ(QuillBuildInfo::_pWidth(), engine::Screen::width());
  EXPECT_EQ(QuillBuildInfo::_pHeight(), engine::Screen::height());
  EXPECT_EQ(QuillBuildInfo::GetDefine("X_", "none"), "none");
  // The missing resource was loaded as empty text: one empty key.
  Pack("TITLE=Late");
  // The file exists by now, but the first getter call has already settled the text, so the default
  // stays.
  EXPECT_EQ(QuillBuildInfo::_pTitle(), "Project Title");
  EXPECT_EQ(AppVersionFacade::_pAppVersionString(), "0");
  // The default "0" has only one part, so it does not parse; the result is empty and the rejected
  // text is logged.
  EXPECT_EQ(AppVersionFacade::_pAppVersion(), std::nullopt);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AppVersionFacade] _pAppVersion: '0'"));
}

TEST_F(QuillBuildInfoTest, ReadsTheTextResourceOnce) {
  Pack("PROJECT_CODE=WHF\r\nBUILD_ID=1234\nBUNDLE_ID=com.example.forklift\nBUNDLE_VERSION=1.4.2\n");
  EXPECT_EQ(QuillBuildInfo::GetData(), "");  // nothing read yet
  EXPECT_EQ(QuillBuildInfo::_pProjectCode(), "WHF");
  EXPECT_EQ(QuillBuildInfo::_pBuildId(), "1234");
  EXPECT_EQ(QuillBuildInfo::_pBundleId(), "com.example.forklift");
  // Three parts are given, so the fourth stays at -1.
  EXPECT_EQ(AppVersionFacade::_pAppVersion(), (Version{1, 4, 2, -1}));
  EXPECT_EQ(QuillBuildInfo::_pTitle(), "Project Title");
  EXPECT_EQ(QuillBuildInfo::GetData(),
            "PROJECT_CODE=WHF\r\nBUILD_ID=1234\nBUNDLE_ID=com.example.forklift\nBUNDLE_VERSION=1.4.2\n");
}

TEST_F(QuillBuildInfoTest, LinesKeysAndValues) {
  struct Case {
    const char* text;
    const char* key;
    const char* expected;
  };
  // A value ends at a second '=', so a=b gives a. An empty value counts as missing, and the first
  // of two equal keys wins. In the last row, a string built from the pointer stops at \0, so
  // "junk" is not part of it.
  const Case cases[] = {
      {"TITLE=a=b", "TITLE", "a"},
      {"TITLE=", "TITLE", "default"},
      {"TITLE", "TITLE", "default"},
      {"TITLE=first\nTITLE=second", "TITLE", "first"},
      {"A=1\r\nTITLE=x\r\n", "TITLE", "x"},
      {"A=1\nTITLE=x\n", "TITLE", "x"},
      {"TITLE=a\rb", "TITLE", "a\rb"},  // a lone carriage return stays in the value
      {"title=lower", "TITLE", "default"},
      {" TITLE=padded", "TITLE", "default"},  // nothing is trimmed
      {"\n\nTITLE=after blank lines", "TITLE", "after blank lines"},
      {"=no key\nTITLE=v", "", "no key"},
      {"\xFF\xFE=binary\0junk", "TITLE", "default"},
  };
  for (const Case& c : cases) {
    QuillBuildInfo::Initialize(c.text);
    EXPECT_EQ(QuillBuildInfo::GetVar(c.key, "default"), c.expected) << c.text;
  }
}

TEST_F(QuillBuildInfoTest, TypedVariables) {
  struct Case {
    const char* text;
    bool splitApk;
    bool wantAab;
    bool wantBitcode;
  };
  // The flag ignores case and surrounding spaces, though the split itself trims nothing; a word
  // such as yes counts as false. One EXPORT_FORMAT value drives both of the other flags.
  for (const Case& c : {Case{"SPLIT_APK=True", true, false, false}, Case{"SPLIT_APK= true ", true, false, false},
                        Case{"SPLIT_APK=yes", false, false, false}, Case{"EXPORT_FORMAT=AAB", false, true, false},
                        Case{"EXPORT_FORMAT=Bitcode", false, false, true}}) {
    QuillBuildInfo::Initialize(c.text);
    EXPECT_EQ(QuillBuildInfo::_pSplitApk(), c.splitApk) << c.text;
    EXPECT_EQ(QuillBuildInfo::_pWantAab(), c.wantAab) << c.text;
    EXPECT_EQ(QuillBuildInfo::_pWantBitcode(), c.wantBitcode) << c.text;
  }
}

TEST_F(QuillBuildInfoTest, LanguagesAndDefines) {
  QuillBuildInfo::Initialize("LANGS=en|fr\nDEFINES=A_X B_Y XC_Z");
  EXPECT_EQ(QuillBuildInfo::_pLanguages(), (std::vector<std::string>{"en", "fr"}));
  // The name is matched as a prefix and the rest is returned: B_Y without B_ gives Y.
  EXPECT_EQ(QuillBuildInfo::GetDefine("B_", "none"), "Y");
  EXPECT_EQ(QuillBuildInfo::GetDefine("C_", "none"), "none");  // a define that holds it further in is another one
  QuillBuildInfo::Initialize("LANGS=");
  EXPECT_TRUE(QuillBuildInfo::_pLanguages().empty());
  // An empty LANGS value falls back to the argument, which is then split like a real value.
  EXPECT_EQ(QuillBuildInfo::GetLanguages("en"), (std::vector<std::string>{"en"}));
  QuillBuildInfo::Initialize("LANGS=en||fr");
  EXPECT_EQ(QuillBuildInfo::_pLanguages(), (std::vector<std::string>{"en", "", "fr"}));
}

TEST_F(QuillBuildInfoTest, SizesAreReadOnceAndBadValuesGiveZero) {
  // A value that is present but unreadable gives 0, not the screen size used for a missing one.
  // Spaces and a plus sign are accepted.
  QuillBuildInfo::Initialize("WIDTH=abc\nHEIGHT= +640 ");
  EXPECT_EQ(QuillBuildInfo::_pWidth(), 0);
  EXPECT_EQ(QuillBuildInfo::_pHeight(), 640);
  QuillBuildInfo::Initialize("WIDTH=800\nHEIGHT=99999999999");
  EXPECT_EQ(QuillBuildInfo::_pWidth(), 0);  // cached
  EXPECT_EQ(QuillBuildInfo::_pHeight(), 640);
  QuillBuildInfo::ResetForTests();
  QuillBuildInfo::Initialize("HEIGHT=99999999999");
  EXPECT_EQ(QuillBuildInfo::_pHeight(), 0);  // beyond an int: not an integer
}

TEST_F(QuillBuildInfoTest, VersionNumbers) {
  struct Case {
    const char* text;
    std::optional<Version> expected;
  };
  // Two to four parts are needed, and parts not given become -1. Negative parts are refused, so -1
  // in a parsed version can only mean "not given".
  const Case cases[] = {{"1.2", Version{1, 2, -1, -1}},  {"1.2.3.4", Version{1, 2, 3, 4}}, {"0", std::nullopt},
                        {"1.2.3.4.5", std::nullopt},     {"1.-2", std::nullopt},          {"1..2", std::nullopt},
                        {"1.2a", std::nullopt},          {"99999999999.1", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(AppVersionFacade::ParseVersion(c.text), c.expected) << c.text;
}

}  // namespace
