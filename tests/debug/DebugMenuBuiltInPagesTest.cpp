// The built-in debug pages (two columns, main page, system information with
// quality and device scores, build information, scene loader) and the pages
// the lower layers describe (a shared switch's requests, the save data),
// driven through the recording GUI.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "debug/menu/VeltoDebugMenu_BuildInfo.h"
#include "debug/menu/VeltoDebugMenu_SystemInfo.h"
#include "debug/menu/VeltoDebugMenu_TwoInfoColumns.h"
#include "engine/device/SystemInfo.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/SceneManager.h"
#include "foundation/build/QuillBuildInfo.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "shell/requests/BooleanStateRequests.h"
#include "tests/debug/DebugMenuFixture.h"

namespace debugmenu_test {
namespace {

using Facts = engine::DeviceFacts;
using VeltoEngine::SaveData::SaveDataFacade;

// Reads the page's own button list, whether or not it has been drawn. The fixture's `ButtonTexts`
// reads the drawn pass instead.
std::vector<std::string> ButtonTextsOf(const VeltoDebugMenu& page) {
  std::vector<std::string> texts;
  for (const auto& b : page._pButtons()) texts.push_back(b->_pButtonText());
  return texts;
}

// Splits at the page line break; every line must end with one.
std::vector<std::string> Lines(const std::string& text, bool* allTerminated = nullptr) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The break is "\n\r", in that order, and `start` moves two characters past it. "a\n\rb" gives
  // "a" here and leaves "b" for the tail below, so it does not count as fully terminated.
  for (size_t at; (at = text.find("\n\r", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  // Must be taken before the tail is added: `start` reaches the end of the text only if the last
  // line had its break. An empty text counts as terminated, with no lines.
  if (allTerminated) *allTerminated = start == text.size();
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Fixed facts in place of the real machine's. The numbers and strings all differ, so a line that
// reads the wrong one of these fields shows up as a mismatch.
Facts FakeFacts() {
  Facts f;
  f.deviceModel = "Model X";
  f.deviceName = "bench-7";
  f.deviceType = engine::EDeviceType::HANDHELD;
  f.maxTextureSize = 8192;
  f.npotSupport = true;
  f.operatingSystem = "Linux 6.1";
  f.processorCount = 8;
  f.processorType = "Test CPU";
  f.systemMemorySize = 3000;
  f.supportedRenderTargetCount = 4;
  f.supports3DTextures = true;
  f.supportsAccelerometer = false;
  f.supportsComputeShaders = false;
  f.supportsGyroscope = true;
  f.supportsImageEffects = true;
  f.supportsLocationService = false;
  f.supportsRenderTextures = true;
  f.supportsRenderToCubemap = false;
  f.supportsShadows = false;
  f.supportsSparseTextures = false;
  f.supportsVibration = true;
  f.graphicsDeviceID = 12;
  f.graphicsDeviceName = "GPU 9";
  f.graphicsDeviceType = engine::EGraphicsDeviceType::OPENGL_CORE;
  f.graphicsDeviceVendor = "Vendor";
  f.graphicsDeviceVendorID = 34;
  f.graphicsDeviceVersion = "4.5";
  f.graphicsMemorySize = 1024;
  f.graphicsMultiThreaded = false;
  f.graphicsShaderLevel = 45;
  return f;
}

TEST_F(DebugMenuTest, SystemInfoColumnsListTheFactsOneLabelledLineEach) {
  const Facts f = FakeFacts();
  // Compared element by element, so the order of the facts counts as well as their text. Booleans
  // print as True or False and enums by their constant's name.
  const std::vector<std::string> left{
      "DeviceModel: Model X",     "DeviceName: bench-7",          "DeviceType: HANDHELD",
      "MaxTextureSize: 8192",     "NpotSupport: True",            "OperatingSystem: Linux 6.1",
      "ProcessorCount: 8",        "ProcessorType: Test CPU",      "SystemMemorySize: 3000",
      "SupportedRenderTargetCount: 4", "Supports3DTextures: True", "SupportsAccelerometer: False",
      "SupportsComputeShaders: False", "SupportsGyroscope: True"};
  const std::vector<std::string> right{
      "SupportsImageEffects: True",   "SupportsLocationService: False", "SupportsRenderTextures: True",
      "SupportsRenderToCubemap: False", "SupportsShadows: False",       "SupportsSparseTextures: False",
      "SupportsVibration: True",      "GraphicsDeviceID: 12",           "GraphicsDeviceName: GPU 9",
      "GraphicsDeviceType: OPENGL_CORE", "GraphicsDeviceVendor: Vendor", "GraphicsDeviceVendorID: 34",
      "GraphicsDeviceVersion: 4.5",   "GraphicsMemorySize: 1024",       "GraphicsMultiThreaded: False",
      "GraphicsShaderLevel: 45"};
  struct Case {
    std::string text;
    const std::vector<std::string>* expected;
  };
  for (const Case& c : {Case{VeltoDebugMenu_SystemInfo::LeftColumnText(f), &left},
                        Case{VeltoDebugMenu_SystemInfo::RightColumnText(f), &right}}) {
    bool terminated = false;
    EXPECT_EQ(Lines(c.text, &terminated), *c.expected);
    EXPECT_TRUE(terminated) << "the last line ends with the line break too";
  }
  // These two check the expected lists themselves: 14 and 16 lines make up the 30 facts that
  // `FakeFacts` sets. A fact added there needs its line and a new count here.
  EXPECT_EQ(left.size(), 14u);
  EXPECT_EQ(right.size(), 16u);
}

TEST_F(DebugMenuTest, SystemInfoShowsTheFactsInTwoColumnsAndLeadsToItsSubPages) {
  VeltoDebugMenuManager* m = MakeManager();
  // Set before the page is made, because the quality page takes its buttons from the levels that
  // exist at that time.
  engine::QualitySettings::SetLevels({{"Low"}, {"High"}}, 0);
  // The page gets its facts through a function, so the test can supply its own and build the same
  // column texts for comparison.
  auto page = std::make_shared<VeltoDebugMenu_SystemInfo>("SYSTEM INFO", [] { return FakeFacts(); });
  m->NavigateTo(page);
  Frame();
  EXPECT_EQ(ButtonTexts(), (std::vector<std::string>{"...", "QUALITY", "DEVICE ANALYSER"}));
  // A column is one label holding its whole text, so it is looked up by the complete string.
  const GuiCall* left = recorder->FindFirst(EGuiCall::LABEL, VeltoDebugMenu_SystemInfo::LeftColumnText(FakeFacts()));
  const GuiCall* right = recorder->FindFirst(EGuiCall::LABEL, VeltoDebugMenu_SystemInfo::RightColumnText(FakeFacts()));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // Halves of the inset information area (5 .. 1275), each less the scroll bar and padding.
  EXPECT_FLOAT_EQ(left->rect.x, 5);
  // The area is 1270 wide, so each half is 635 and the right one starts at 5 + 635 = 640. The text
  // width is 635 less 25: the scroll bar's 20 at this screen height and 5 of padding.
  EXPECT_FLOAT_EQ(right->rect.x, 5 + 635);
  EXPECT_FLOAT_EQ(left->rect.width, 635 - 25);
  // The label is as tall as its text needs at a width of 610, not as tall as the visible area; the
  // scroll view takes up the difference.
  EXPECT_FLOAT_EQ(left->rect.height, m->_infoTextStyle.CalcHeight(VeltoDebugMenu_SystemInfo::LeftColumnText(FakeFacts()), 610));

  // Shown directly at depth 0 rather than through the manager, so the navigation stack still holds
  // just the system page.
  page->_pQualityMenu()->Show(0);
  page->_pDeviceAnalyserMenu()->Show(0);
  EXPECT_EQ(ButtonTextsOf(*page->_pQualityMenu()), (std::vector<std::string>{"...", "Refresh Info", "Low", "High"}));
  EXPECT_EQ(ButtonTextsOf(*page->_pDeviceAnalyserMenu()), (std::vector<std::string>{"...", "Refresh Info"}));
  m->ExitAllMenus();
}

TEST_F(DebugMenuTest, QualityButtonsKeepTheirBuildTimeNamesAndIndexesAndTheTextFollowsTheLevel) {
  VeltoDebugMenuManager* m = MakeManager();
  engine::QualitySettings::SetLevels({{"Low"}, {"High"}}, 0);
  VeltoDebugMenu_SystemInfo system("SYSTEM INFO", [] { return FakeFacts(); });
  const auto quality = system._pQualityMenu();
  m->NavigateTo(quality);
  EXPECT_EQ(quality->_pDebugText(), "Level:\tLow");
  // "High" was index 1 when the button was made. In the new table index 1 is "B", so the press
  // below must select level 1 without looking its name up again.
  engine::QualitySettings::SetLevels({{"A"}, {"B"}, {"C"}}, 0);  // the table changes after the page was built
  // `Press` searches the last drawn pass, so the page has to be drawn once before a button can be
  // found.
  Frame();
  ASSERT_TRUE(Press("High"));
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1) << "the index of the button's level when built";
  EXPECT_EQ(ButtonTextsOf(*quality), (std::vector<std::string>{"...", "Refresh Info", "Low", "High"}));
  // The info text is not rebuilt by changing the level; it takes the refresh to turn "Low" into
  // "B".
  ASSERT_TRUE(Press("Refresh Info"));
  EXPECT_EQ(quality->_pDebugText(), "Level:\tB");
  m->ExitAllMenus();
}

TEST_F(DebugMenuTest, DeviceScoresAreComputedOnceAndTruncatedTowardZero) {
  VeltoDebugMenuManager* m = MakeManager();
  // Placed on the benchmark table's lines: 3 processors halfway between the
  // 2- and 4-processor rows (375), 1000 MB a third of the way from 500 to
  // 2000 MB (333.3), 300 MB of graphics memory at 250 + 172/384 x 250 (361.98),
  // overall their mean (356.8).
  engine::SystemInfo::SetOverrides({3, 1000, 300, {}, {}, {}});
  VeltoDebugMenu_SystemInfo system("SYSTEM INFO", [] { return FakeFacts(); });
  const auto scores = system._pDeviceAnalyserMenu();
  m->NavigateTo(scores);
  // The fractions are cut, not rounded: 361.98 shows as 361 and the mean of 356.77 as 356. Unlike
  // the other pages' texts, this one has no break after its last line.
  const std::string expected = "OVERALL SCORE: 356\n\rProcessor Score: 375\n\rRAM Score: 333\n\rGraphics RAM Score: 361";
  EXPECT_EQ(scores->_pDebugText(), expected);
  // Different hardware figures, put in place after the first scoring. The refresh must still show
  // the old scores, as they are kept once worked out.
  engine::SystemInfo::SetOverrides({8, 3000, 1024, {}, {}, {}});
  Frame();
  ASSERT_TRUE(Press("Refresh Info"));
  EXPECT_EQ(scores->_pDebugText(), expected) << "scored once";

  struct Case {
    float score;
    long long expectedScore;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Cutting toward zero makes -2.9 into -2, where rounding down would give -3. NaN and both
  // infinities have no integer value and map to 0.
  for (const Case& c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{0.5f, 0}, Case{std::nanf(""), 0}, Case{inf, 0}, Case{-inf, 0}})
    EXPECT_EQ(VeltoDebugMenu_SystemInfo::TruncatedScore(c.score), c.expectedScore) << c.score;
  // 1e30 is far beyond the range of `long long`, about 9.2e18, and converting such a float
  // directly is undefined in C++. The result must stay positive.
  EXPECT_GT(VeltoDebugMenu_SystemInfo::TruncatedScore(1e30f), 0) << "clamped, not undefined";
  m->ExitAllMenus();
}

TEST_F(DebugMenuTest, BuildInfoListsTheFifteenBuildVariables) {
  MakeManager();
  // `at[i]` is the line number at which `lines[i]` must stand, so the two vectors need the same
  // length. Checking by position pins the order of the variables too.
  struct Case {
    std::string resource;
    std::vector<std::string> lines;  // a selection, by position
    std::vector<size_t> at;
  };
  // The empty resource shows the values used when a key is absent. The second case shows that
  // "true" in the resource is read as a boolean and printed as "True".
  const Case cases[] = {
      {"", {"BuildId: Internal", "BundleId: ", "BundleVersion: 0", "ProjectCode: VANMOL", "SplitApk: False"},
       {3, 4, 5, 11, 12}},
      {"APP_NAME=Warehouse\nSPLIT_APK=true\nVERSION=1.2\n", {"AppName: Warehouse", "SplitApk: True", "Version: 1.2"}, {0, 12, 14}},
  };
  for (const Case& c : cases) {
    // Build information is held statically, so it is cleared before each case; otherwise values
    // from the one before could remain.
    QuillBuildInfo::ResetForTests();
    QuillBuildInfo::Initialize(c.resource);
    VeltoDebugMenu_BuildInfo page("BUILD INFO");
    // The text is made when the page is shown; no navigation through the manager is needed for it.
    page.Show(0);
    bool terminated = false;
    const std::vector<std::string> lines = Lines(page._pDebugText(), &terminated);
    // Has to stop the test on failure, because the positions used below go up to 14.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_TRUE(terminated);
    for (size_t i = 0; i < c.at.size(); ++i) EXPECT_EQ(lines[c.at[i]], c.lines[i]) << "resource '" << c.resource << "'";
    EXPECT_EQ(ButtonTextsOf(page), std::vector<std::string>{"..."});
  }
  // Keeps the last case's values, such as the app name, from reaching later tests.
  QuillBuildInfo::ResetForTests();
}

TEST_F(DebugMenuTest, TheMainPageDrawsTwoEmptyColumns) {
  VeltoDebugMenuManager* m = MakeManager();
  m->OnShow();
  Frame();
  std::vector<const GuiCall*> empties;
  for (const GuiCall* label : recorder->Find(EGuiCall::LABEL, ""))
    if (label->rect.y >= m->_infoTextDisplayArea.y && label->rect.y < m->_menuButtonArea.y) empties.push_back(label);
  ASSERT_EQ(empties.size(), 2u) << "an empty text counts as defined";
  EXPECT_FLOAT_EQ(empties[0]->rect.x, 5);
  EXPECT_FLOAT_EQ(empties[1]->rect.x, 640);
}

TEST_F(DebugMenuTest, TwoColumnsDrawNothingUntilTheLeftTextIsDefinedAndKeepTheirOffsets) {
  VeltoDebugMenuManager* m = MakeManager();
  auto onlyRight = std::make_shared<VeltoDebugMenu_TwoInfoColumns>("R");
  // The left function is empty, which differs from one that returns an empty text: here neither
  // column is drawn, though the right one has something to show.
  onlyRight->AddInfoTextFunction(VeltoDebugMenu::DTextFunction{}, [] { return std::string("right"); }, false);
  m->NavigateTo(onlyRight);
  Frame();
  EXPECT_EQ(recorder->Count(EGuiCall::BEGIN_SCROLL_VIEW), 1u) << "only the button grid";
  EXPECT_EQ(LabelCount("right"), 0u);
  m->ExitAllMenus();

  std::string tall;
  for (int i = 0; i < 100; ++i) tall += "row: " + std::to_string(i) + VeltoDebugMenu::NEW_LINE;
  auto both = std::make_shared<VeltoDebugMenu_TwoInfoColumns>("B");
  // Both functions read `tall` by reference, so it must outlive their use. It is declared before
  // the page, and the page is closed before the test ends.
  both->AddInfoTextFunction([&] { return tall; }, [&] { return tall; }, true);
  m->NavigateTo(both);
  Frame();
  // One scroll view for each column and one for the button grid.
  EXPECT_EQ(recorder->Count(EGuiCall::BEGIN_SCROLL_VIEW), 3u);
  // Index 1 is the view read back as `views[1]` below. The frame after it lets the page take in
  // and store the new offset.
  recorder->ScrollTo(1, {0, 40});
  Frame();
  // Closing and opening the same page object is the point here: the offset belongs to the page, so
  // it has to come back with it.
  m->ExitAllMenus();
  m->NavigateTo(both);
  Frame();
  // The pointers lead into the recorder's own list of calls, so they are used before another frame
  // is drawn.
  const auto views = [&] {
    std::vector<const GuiCall*> out;
    for (const GuiCall& c : recorder->calls())
      if (c.kind == EGuiCall::BEGIN_SCROLL_VIEW) out.push_back(&c);
    return out;
  }();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[1]->scroll, engine::Vector2(0, 40)) << "the left column's offset survives reopening";
  m->ExitAllMenus();
}

TEST_F(DebugMenuTest, TheSceneLoaderHasAButtonPerBuildSceneThatLoadsIt) {
  // The scene list is set before the manager is made, so the loader page can offer these scenes.
  engine::SceneManager::SetBuildScenes({"Boot", "FrontEnd", "ZerkLevel1"});
  VeltoDebugMenuManager* m = MakeManager();
  std::shared_ptr<VeltoDebugMenu> loader;
  for (const auto& root : VeltoDebugMenuManager::_pRootMenus())
    if (root->_pDebugMenuName() == "SCENE LOADER") loader = root;
  ASSERT_NE(loader, nullptr);
  m->NavigateTo(loader);
  Frame();
  EXPECT_EQ(ButtonTexts(), (std::vector<std::string>{"...", "Boot", "FrontEnd", "ZerkLevel1"}));
  std::vector<std::string> loaded;
  engine::SceneManager::sceneLoaded().Add([&](engine::Scene* scene, engine::LoadSceneMode mode) {
    // Additive loads are left out, so the list shows that the button replaces the current scene.
    if (mode == engine::LoadSceneMode::Single) loaded.push_back(scene->name());
  });
  ASSERT_TRUE(Press("FrontEnd"));
  EXPECT_EQ(loaded, std::vector<std::string>{"FrontEnd"});
  EXPECT_EQ(VeltoDebugMenuManager::_pInstance(), m) << "the manager survives the load";

  struct Case {
    std::string path;
    std::string name;
  };
  // The name is what follows the last slash or backslash, up to its first dot.
  // "scenes/FrontEnd.scene.json" gives "FrontEnd"; cutting just the last extension would leave
  // "FrontEnd.scene".
  for (const Case& c : {Case{"scenes/ZerkLevel1.scene", "ZerkLevel1"}, Case{"scenes/FrontEnd.scene.json", "FrontEnd"},
                        Case{"Boot", "Boot"}, Case{"a\\b\\Level.scene", "Level"}})
    EXPECT_EQ(SceneButtonName(c.path), c.name) << c.path;
  m->ExitAllMenus();
}

TEST_F(DebugMenuTest, ASharedSwitchsPageShowsItsRequestsLiveAndResetsThem) {
  VeltoDebugMenuManager* m = MakeManager();
  bool state = false;
  // The setter and getter work on the local `state`, so the test sees what the switch applies. A
  // `unique_ptr` lets the test destroy the switch while the page is still open.
  auto requests = std::make_unique<VeltoEngine::BooleanStateRequests>([&](bool v) { state = v; }, [&] { return state; }, false);
  std::shared_ptr<VeltoDebugMenu> page = requests->CreateDebugMenu("LOCK");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->_pDebugMenuName(), "LOCK");
  EXPECT_TRUE(page->_pContinuouslyRefreshInfoText());
  m->NavigateTo(page);
  EXPECT_EQ(ButtonTextsOf(*page), (std::vector<std::string>{"...", "Reset State"}));

  // The request is tied to this object's address, so it has to stay alive while the request
  // stands.
  VeltoEngine::BooleanStateRequests::Context asker("asker");
  requests->RequestState(true, &asker, 2, true);
  Frame();  // draws, then refreshes
  Frame();
  // "True (2)" combines the requested value with the number 2 passed above. These lines end in a
  // plain "\n", not in the pages' "\n\r".
  EXPECT_EQ(LabelCount("Current State: True\nDesired State: True\nRequests:\nasker: True (2)\n"), 1u);
  ASSERT_TRUE(Press("Reset State"));
  EXPECT_EQ(requests->_pRequestCount(), 0u);
  EXPECT_FALSE(state);

  // The page is shared and stays open without the object it describes. Its text must then become
  // empty, and the press on its reset button must do no harm.
  requests.reset();  // the page outlives its switch
  Frame();
  Frame();
  EXPECT_EQ(page->_pDebugText(), "");
  ASSERT_TRUE(Press("Reset State"));
  m->ExitAllMenus();
}

TEST_F(DebugMenuTest, TheSaveDataPageListsGroupsKeysTypesAndValuesAndIsTheFacadesPage) {
  // Values set without naming a group go into the one listed as "global", which therefore shows
  // two keys. "options" has one, and its heading uses the singular.
  SaveDataFacade::SetInt("LEVEL_INDEX", 3);
  SaveDataFacade::SetString("name", "Kit");
  auto group = SaveDataFacade::FindOrCreateSaveDataGroup("options");
  ASSERT_NE(group, nullptr);
  group->SetBool("music", true);
  VeltoDebugMenuManager* m = MakeManager();
  std::shared_ptr<VeltoDebugMenu> page;
  for (const auto& root : VeltoDebugMenuManager::_pRootMenus())
    if (root->_pDebugMenuName() == "SAVE DATA") page = root;
  ASSERT_NE(page, nullptr);
  // The facade must hand out the very object registered as a root, not a second page with the same
  // content.
  EXPECT_EQ(SaveDataFacade::_pDebugMenu(), page.get());
  m->NavigateTo(page);
  const std::string text = page->_pDebugText();
  EXPECT_NE(text.find("Group: global (2 keys)\n\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\tLEVEL_INDEX (INT): 3\n\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\tname (STRING): Kit\n\r"), std::string::npos) << text;
  EXPECT_NE(text.find("Group: options (1 key)\n\r\tmusic (BOOL): True\n\r"), std::string::npos) << text;
  EXPECT_EQ(text.find("SDGKLK"), std::string::npos) << "the key list is the group's own bookkeeping";

  // The page does not follow the change by itself; the refresh rebuilds its text. The frame before
  // it draws the button that `Press` looks for.
  SaveDataFacade::SetInt("LEVEL_INDEX", 4);
  Frame();
  ASSERT_TRUE(Press("Refresh Info"));
  EXPECT_NE(page->_pDebugText().find("\tLEVEL_INDEX (INT): 4\n\r"), std::string::npos);
  m->ExitAllMenus();
}

}  // namespace
}  // namespace debugmenu_test
