// The debug menu manager: root pages, opening and the page stack, the UI
// input block, the layout scaled from a 768-pixel screen, and the one live
// manager.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "debug/profiler/DebugProfilerBase.h"
#include "engine/content/Content.h"
#include "engine/platform/Paths.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "shell/input/BGUIInputBlocker.h"
#include "tests/debug/DebugMenuFixture.h"

namespace debugmenu_test {
namespace {

using VeltoEngine::BGUIInputBlocker;

// The root list is static, so this works before a manager exists and after it is gone. The names
// come in the order of registration.
std::vector<std::string> RootNames() {
  std::vector<std::string> names;
  for (const auto& page : VeltoDebugMenuManager::_pRootMenus()) names.push_back(page->_pDebugMenuName());
  return names;
}

std::vector<std::string> ButtonTextsOf(const VeltoDebugMenu& page) {
  std::vector<std::string> texts;
  for (const auto& b : page._pButtons()) texts.push_back(b->_pButtonText());
  return texts;
}

// The order in which a manager registers its own pages, which tests compare exactly. A new
// built-in page belongs both here and in `ALL_ROOTS`.
const std::vector<std::string> BUILT_IN_ROOTS{"SYSTEM INFO", "BUILD INFO", "SCENE HIERARCHY", "SCENE LOADER",
                                              "ASSET REPORT"};
// The built-in roots, then the pages the layers beneath offer.
const std::vector<std::string> ALL_ROOTS{"SYSTEM INFO",  "BUILD INFO",   "SCENE HIERARCHY",
                                         "SCENE LOADER", "ASSET REPORT", "SAVE DATA"};

TEST_F(DebugMenuTest, InitialisationRegistersTheBuiltInRootsAfterEarlierOnes) {
  auto early = std::make_shared<VeltoDebugMenu>("EARLY");
  // Registered before any manager exists. The page must keep its place ahead of the built-in ones
  // that initialisation adds.
  VeltoDebugMenuManager::RegisterRootDebugMenu(early);
  VeltoDebugMenuManager* m = MakeManager();
  std::vector<std::string> expected{"EARLY"};
  expected.insert(expected.end(), BUILT_IN_ROOTS.begin(), BUILT_IN_ROOTS.end());
  const std::vector<std::string> names = RootNames();
  // Guards the range taken below, which would run past the end of a shorter list. Just the first
  // six names are compared, since pages from other layers follow the built-in ones.
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(expected.size())), expected);
  // The main page is the manager's own and is not a root; otherwise it would list a button to
  // itself.
  EXPECT_FALSE(VeltoDebugMenuManager::HasRootDebugMenu("MAIN DEBUG MENU"));
  EXPECT_EQ(m->_pMainMenu()->_pDebugMenuName(), "MAIN DEBUG MENU");
}

TEST_F(DebugMenuTest, RegisteringIsByIdentityAndUnregisteringAStrangerChangesNothing) {
  auto a = std::make_shared<VeltoDebugMenu>("A");
  VeltoDebugMenuManager::RegisterRootDebugMenu(a);
  // The same pointer a second time adds nothing.
  VeltoDebugMenuManager::RegisterRootDebugMenu(a);
  EXPECT_EQ(RootNames(), std::vector<std::string>{"A"});
  VeltoDebugMenuManager::UnregisterRootDebugMenu("missing");
  // Has the name of the registered page but another address. Unregistering by pointer must
  // therefore leave the list alone, while unregistering by name below removes the page.
  VeltoDebugMenu stranger("A");
  VeltoDebugMenuManager::UnregisterRootDebugMenu(&stranger);
  EXPECT_EQ(RootNames(), std::vector<std::string>{"A"});
  VeltoDebugMenuManager::UnregisterRootDebugMenu("A");
  EXPECT_TRUE(RootNames().empty());
}

TEST_F(DebugMenuTest, OpeningBuildsTheMainPageAfreshEachTime) {
  VeltoDebugMenuManager* m = MakeManager();
  m->OnShow();
  // The back button comes first, then the profiler toggle, then one button per root in list order.
  std::vector<std::string> expected{"...", "PROFILER [ ]"};
  for (const auto& root : VeltoDebugMenuManager::_pRootMenus()) expected.push_back(root->_pDebugMenuName());
  EXPECT_EQ(ButtonTextsOf(*m->_pMainMenu()), expected);
  Frame();
  EXPECT_EQ(ButtonTexts(), expected) << "the drawn grid";
  EXPECT_NE(recorder->FindFirst(EGuiCall::LABEL, "MAIN DEBUG MENU"), nullptr) << "the title";
  // Kept as a copy, because opening the menu again replaces the buttons.
  const std::string firstBackId = m->_pMainMenu()->_pButtons()[0]->_pButtonId();

  m->ExitAllMenus();
  m->OnShow();
  EXPECT_EQ(ButtonTextsOf(*m->_pMainMenu()), expected);
  EXPECT_NE(m->_pMainMenu()->_pButtons()[0]->_pButtonId(), firstBackId);
  // The counter is not set back when the page is rebuilt. With the six roots the first opening
  // uses eight ids, so the back button of the second one gets number 9.
  EXPECT_EQ(m->_pMainMenu()->_pButtons()[0]->_pButtonId(),
            "MAIN DEBUG MENU_Button_" + std::to_string(expected.size() + 1)) << "the numbering goes on";
}

TEST_F(DebugMenuTest, BackingOutOfTheLastPageWithdrawsTheInputBlock) {
  // The block needs a UI event dispatcher to hold.
  engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  VeltoDebugMenuManager* m = MakeManager();
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
  m->OnShow();
  Frame();
  EXPECT_TRUE(BGUIInputBlocker::_pIsInputBlocked());
  ASSERT_TRUE(Press("SYSTEM INFO"));
  // Navigating pushes the new page on top of the main page. Two back presses are then needed: the
  // first returns to one page with the block still held, the second empties the stack and lifts
  // it.
  ASSERT_EQ(m->_pNavigationStack().size(), 2u);
  EXPECT_TRUE(m->_pMainMenu()->_pIsShowing()) << "the page below stays open";
  ASSERT_TRUE(Press("..."));
  EXPECT_EQ(m->_pNavigationStack().size(), 1u);
  EXPECT_TRUE(BGUIInputBlocker::_pIsInputBlocked());
  ASSERT_TRUE(Press("..."));
  EXPECT_FALSE(m->_pIsShowing());
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
  EXPECT_FALSE(m->_pMainMenu()->_pIsShowing());
  // A stale back press (or one more exit) finds nothing to close.
  VeltoDebugMenuManager::NavigateBack();
  m->ExitAllMenus();
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
}

TEST_F(DebugMenuTest, TheBlockIsOneRequestOfTheManagerAmongOthers) {
  // The block needs a UI event dispatcher to hold.
  engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  VeltoDebugMenuManager* m = MakeManager();
  VeltoEngine::BooleanStateRequests::Context other("other");
  // Requests are told apart by the context they are made with. This one must still hold the block
  // after the manager has opened, closed and withdrawn its own.
  BGUIInputBlocker::RequestInputBlocked(true, &other, 0);
  m->OnShow();
  m->ExitAllMenus();
  EXPECT_TRUE(BGUIInputBlocker::_pIsInputBlocked()) << "only the manager's own request goes";
  BGUIInputBlocker::RequestInputBlocked(false, &other, 0);
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
}

TEST_F(DebugMenuTest, APagePushedTwiceShowsTheDepthOfItsFirstPlace) {
  VeltoDebugMenuManager* m = MakeManager();
  auto a = std::make_shared<VeltoDebugMenu>("A");
  auto b = std::make_shared<VeltoDebugMenu>("B");
  m->NavigateTo(a);
  m->NavigateTo(b);
  m->NavigateTo(a);
  // The stack is now a, b, a. Depth counts from 0 at the bottom, and `a` reports its lowest place,
  // 0, not 2.
  EXPECT_EQ(a->_pDepth(), 0);
  EXPECT_EQ(b->_pDepth(), 1);
  m->NavigateToPrevious();
  // Leaving the top hides `a` and sets its depth to -1, although it is still at the bottom of the
  // stack. Once `b` is gone too, `a` is shown again and gets its depth 0 back.
  EXPECT_EQ(a->_pDepth(), -1) << "hidden as it left the top";
  EXPECT_EQ(b->_pDepth(), 1);
  m->NavigateToPrevious();
  EXPECT_EQ(a->_pDepth(), 0);
}

TEST_F(DebugMenuTest, SizesScaleWithTheScreenHeight) {
  struct Case {
    int height;
    float scrollBar;
    float font20;
  };
  // Sizes are multiplied by height / 768 and rounded down: 20 becomes 18.75, so 18, at 720 and
  // 28.125, so 28, at 1080.
  for (const Case& c : {Case{720, 18, 18}, Case{768, 20, 20}, Case{1080, 28, 28}}) {
    // The resolution has to be set first, because the manager works out its sizes from the screen
    // when it is initialised.
    engine::Screen::SetResolution(1280, c.height, false);
    VeltoDebugMenuManager* m = MakeManager();
    m->_titleTextStyleSettings.fontSize = 20;
    m->_infoTextStyleSettings.fontSize = 20;
    m->_buttonTextStyleSettings.fontSize = 30;
    // `MakeManager` has already initialised once. The font settings changed since then take effect
    // when the styles are built again.
    m->Initialise();
    EXPECT_EQ(m->_pScrollBarWidth(), c.scrollBar) << c.height;
    EXPECT_EQ(m->_titleTextStyle.fontSize, c.font20) << c.height;
    EXPECT_EQ(m->_infoTextStyle.fontSize, c.font20) << c.height;
    EXPECT_EQ(m->_buttonTextStyle.fontSize, std::floor(c.height / 768.0f * 30)) << c.height;
    EXPECT_EQ(m->_infoTextStyle.font, "DejaVuSansMono");
    EXPECT_EQ(m->_debugMenuSkin.verticalScrollbarWidth, c.scrollBar);
    // Destroyed at once, so the next round's manager is not turned away as a second one.
    engine::DestroyImmediate(m->gameObject());
  }
}

TEST_F(DebugMenuTest, AreasArePixelsOfTheScreenAndTheInfoAreaIsInset) {
  VeltoDebugMenuManager* m = MakeManager();
  // The fractions set in the fixture become pixels of 1280 x 768: 0.125 x 768 = 96, 0.5 x 768 =
  // 384, and the buttons start at 0.625 x 768 = 480. The text area loses 5 on every side, which
  // makes 384 into 374.
  EXPECT_EQ(m->_menuTitleArea, (engine::Rect{0, 0, 1280, 96}));
  EXPECT_EQ(m->_menuInfoDisplayArea, (engine::Rect{0, 96, 1280, 384}));
  EXPECT_EQ(m->_infoTextDisplayArea, (engine::Rect{5, 101, 1270, 374}));
  EXPECT_EQ(m->_menuButtonArea, (engine::Rect{0, 480, 1280, 288}));
}

TEST_F(DebugMenuTest, GridCells) {
  VeltoDebugMenuManager* m = MakeManager();  // a 1280 x 288 button area, 5 px spacing
  VeltoDebugMenu grid("G");
  VeltoDebugMenu column("C");
  column._pIsSingleColumn(true);
  struct Case {
    const VeltoDebugMenu* page;
    int position;
    engine::Rect cell;
  };
  // The area holds six columns and four rows: 6 x 207.5 plus seven gaps of 5 is 1280, and 4 x
  // 65.75 plus five gaps is 288. One step is thus 212.5 across and 70.75 down. Position 7 is row
  // 1, column 1, and position 25 is row 4, column 1, both counted from 0. With no page given, the
  // grid layout is used.
  const Case cases[] = {
      {&grid, 0, {5, 5, 207.5f, 65.75f}},
      {&grid, 7, {217.5f, 75.75f, 207.5f, 65.75f}},       // second row, second column
      {&grid, 25, {217.5f, 5 + 70.75f * 4, 207.5f, 65.75f}},  // below the visible rows
      {nullptr, 5, {5 + 212.5f * 5, 5, 207.5f, 65.75f}},
      {&column, 0, {5, 5, 1270, 65.75f}},                   // as wide as the area less twice the spacing
      {&column, 2, {5, 5 + 70.75f * 2, 1270, 65.75f}},
  };
  for (const Case& c : cases) {
    const engine::Rect r = m->GetButtonPosition(c.position, c.page);
    EXPECT_FLOAT_EQ(r.x, c.cell.x) << c.position;
    EXPECT_FLOAT_EQ(r.y, c.cell.y) << c.position;
    EXPECT_FLOAT_EQ(r.width, c.cell.width) << c.position;
    EXPECT_FLOAT_EQ(r.height, c.cell.height) << c.position;
  }
}

TEST_F(DebugMenuTest, ZeroCountsAndHeightFromContentAreClamped) {
  VeltoDebugMenuManager* m = MakeManager();
  m->_buttonColoumns = 0;
  m->_buttonRows = -2;
  m->_virtualScreenHeight = 0;
  // Initialising again makes the manager take in these values. Without a lower limit they would be
  // divided by and give infinite or NaN cells.
  m->Initialise();
  const engine::Rect r = m->GetButtonPosition(3, nullptr);
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height));
  // Zero columns count as one, so the cell is as wide as the area less 5 on each side.
  EXPECT_FLOAT_EQ(r.width, 1270);
  EXPECT_EQ(m->_pScrollBarWidth(), 20) << "a height of 0 falls back to 768";
}

TEST_F(DebugMenuTest, ASecondManagerRemovesItselfAndLeavesTheFirstAlone) {
  engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  VeltoDebugMenuManager* first = MakeManager("First");
  first->OnShow();
  const auto roots = RootNames();
  // Held through a `Ref`, which reads as null once the component is destroyed, where a raw pointer
  // would dangle. The fixture does not initialise this one, because it is not the live instance.
  engine::Ref<VeltoDebugMenuManager> second = MakeManager("Second");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[VeltoDebugMenuManager] Singleton instance already exists"));
  // The second manager goes by the end of this frame. Its game object remains, so other components
  // on it would be left in place.
  Frame();
  EXPECT_EQ(second.Get(), nullptr);
  EXPECT_NE(engine::GameObject::Find("Second"), nullptr) << "its object stays";
  EXPECT_EQ(VeltoDebugMenuManager::_pInstance(), first);
  // The first manager's open page, the root list and the input block must come through the attempt
  // unchanged.
  EXPECT_EQ(first->_pNavigationStack().size(), 1u);
  EXPECT_EQ(RootNames(), roots);
  EXPECT_TRUE(BGUIInputBlocker::_pIsInputBlocked());
}

TEST_F(DebugMenuTest, AManagerMadeAgainListsTheBuiltInPagesOnce) {
  VeltoDebugMenuManager* m = MakeManager();
  engine::DestroyImmediate(m->gameObject());
  EXPECT_EQ(VeltoDebugMenuManager::_pInstance(), nullptr);
  EXPECT_EQ(RootNames(), ALL_ROOTS) << "root pages outlive the manager";
  MakeManager();
  // The roots from the first manager are still listed, so the second must find them there and not
  // add them again.
  EXPECT_EQ(RootNames(), ALL_ROOTS);
}

TEST_F(DebugMenuTest, DestroyingAnOpenManagerWithdrawsTheBlock) {
  engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  VeltoDebugMenuManager* m = MakeManager();
  m->OnShow();
  // This shared pointer keeps the main page alive, so it can still be asked whether it is showing
  // after its manager is gone.
  auto main = m->_pMainMenu();
  EXPECT_TRUE(BGUIInputBlocker::_pIsInputBlocked());
  // No frame runs between this and the checks, so closing the pages and giving back the block have
  // to happen in the teardown itself.
  engine::DestroyImmediate(m->gameObject());
  EXPECT_FALSE(BGUIInputBlocker::_pIsInputBlocked());
  EXPECT_FALSE(main->_pIsShowing());
}

TEST_F(DebugMenuTest, TheProfilerToggleFlipsTheProfilerAndItsTextFollowsAtOnce) {
  VeltoDebugMenuManager* m = MakeManager();
  VeltoEngine::MainProfiler* profiler = VeltoEngine::MainProfiler::_pInstance();
  ASSERT_NE(profiler, nullptr);
  // The toggle flips whatever state it finds, so the texts expected below hold only if the
  // profiler starts switched off.
  ASSERT_FALSE(profiler->_pIsEnabled());
  m->OnShow();
  Frame();
  ASSERT_TRUE(Press("PROFILER [ ]"));
  EXPECT_TRUE(profiler->_pIsEnabled());
  // Index 1 is the toggle, after the back button. Its text must change with the press, without the
  // menu being reopened.
  EXPECT_EQ(m->_pMainMenu()->_pButtons()[1]->_pButtonText(), "PROFILER [X]");
  // The new text has to be drawn before `Press` can find the button by it.
  Frame();
  ASSERT_TRUE(Press("PROFILER [X]"));
  EXPECT_FALSE(profiler->_pIsEnabled());
}

TEST_F(DebugMenuTest, TheFirstFrameInitialisesAndCanOpenTheMenu) {
  // Made by hand, since `MakeManager` would initialise it straight away, and here the first frame
  // has to do that.
  VeltoDebugMenuManager* m = engine::GameObject::Create("DebugMenu")->AddComponent<VeltoDebugMenuManager>();
  m->_buttonArea = engine::Vector4{0, 0.625f, 1, 0.375f};
  m->_openOnStart = true;
  m->_launchInputsEnabled = false;
  EXPECT_FALSE(m->_pIsInitialised());
  Frame();
  EXPECT_TRUE(m->_pIsInitialised());
  EXPECT_TRUE(m->_pIsShowing());
  // The first frame opens the menu; this one makes sure the opened page has been drawn, so its
  // button labels can be found.
  Frame();
  EXPECT_NE(ButtonLabel("SYSTEM INFO"), nullptr);
}

TEST_F(DebugMenuTest, TheShippedDemoSceneOpensTheMenuOnItsMainPage) {
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  engine::SceneManager::SetBuildScenes({"DebugMenuDemo"});
  // A failed load must stop the test, as all that follows depends on the manager the scene brings
  // with it.
  ASSERT_NE(engine::SceneManager::LoadScene("DebugMenuDemo"), nullptr);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
  VeltoDebugMenuManager* m = VeltoDebugMenuManager::_pInstance();
  ASSERT_NE(m, nullptr);
  // As with a manager made by hand, one frame initialises and opens the menu and the next draws
  // it.
  Frame();
  Frame();
  ASSERT_TRUE(m->_pIsShowing());
  EXPECT_EQ(m->_pNavigationStack().back(), m->_pMainMenu());
  const std::vector<std::string> texts = ButtonTexts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "...");
  EXPECT_EQ(texts[1], "PROFILER [ ]");
  ASSERT_TRUE(Press("SYSTEM INFO"));
  EXPECT_EQ(m->_pNavigationStack().back()->_pDebugMenuName(), "SYSTEM INFO");
  m->ExitAllMenus();
}

TEST_F(DebugMenuTest, LaunchInputsOpenTheMenuOncePerHold) {
  struct Case {
    std::string name;
    std::function<void(engine::InputFeed&)> hold;
    bool opens;
  };
  const Case cases[] = {
      {"F12", [](engine::InputFeed& f) { f.KeyDown(engine::EKeyCode::F12); }, true},
      {"three touches", [](engine::InputFeed& f) { for (int i = 0; i < 3; ++i) f.TouchBegan(i, {100.0f + 50 * i, 100}); }, true},
      {"two touches", [](engine::InputFeed& f) { for (int i = 0; i < 2; ++i) f.TouchBegan(i, {100.0f + 50 * i, 100}); }, false},
      {"four touches", [](engine::InputFeed& f) { for (int i = 0; i < 4; ++i) f.TouchBegan(i, {100.0f + 50 * i, 100}); }, false},
      {"device face down", [](engine::InputFeed& f) {
         // The gyroscope is switched on before the gravity value is fed. Gravity of 0.95 along +z
         // counts as face down; the -1 fed at the end of the loop is the opposite position.
         engine::Input::gyro().SetEnabled(true);
         f.Gravity({0, 0, 0.95f});
       }, true},
      {"F11", [](engine::InputFeed& f) { f.KeyDown(engine::EKeyCode::F11); }, false},
  };
  for (const Case& c : cases) {
    VeltoDebugMenuManager* m = MakeManager();
    // The fixture switches the launch inputs off, so that other tests are not opened by them.
    m->_launchInputsEnabled = true;
    // A frame without input comes first, so the hold that follows is seen as newly begun.
    Frame();
    c.hold(engine::Input::Feed());
    Frame();
    EXPECT_EQ(m->_pIsShowing(), c.opens) << c.name;
    if (c.opens) {
      // The input is still held here. Closing the menu must not count as a fresh press, so one
      // hold opens it at most once.
      m->ExitAllMenus();
      Frame();  // still held: not opened again
      EXPECT_FALSE(m->_pIsShowing()) << c.name;
    }
    // Input state is shared between the cases. Keys and touches are let go, the gyroscope is
    // switched off and gravity turned back, and a frame runs on that state before the manager is
    // destroyed.
    engine::Input::Feed().ReleaseAll();
    engine::Input::gyro().SetEnabled(false);
    engine::Input::Feed().Gravity({0, 0, -1});
    Frame();
    engine::DestroyImmediate(m->gameObject());
  }
}

}  // namespace
}  // namespace debugmenu_test
