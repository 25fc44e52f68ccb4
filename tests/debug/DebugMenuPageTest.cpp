// A debug page driven through the recording GUI: ids and the back button,
// adding and removing buttons, the grid's placeholder cells, the information
// text's rules, the order of Show and Hide, and presses that rebuild or drop
// the page while it is being drawn.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/debug/DebugMenuFixture.h"

namespace debugmenu_test {
namespace {

using Button = VeltoDebugMenuButton;

// The button gets a raw pointer to its page but is not added to it; the caller still has to pass
// it to AddButton.
std::shared_ptr<Button> TextButton(VeltoDebugMenu& page, const std::string& text, Button::DOnPress onPress = {}) {
  return std::make_shared<Button>(&page, text, std::move(onPress));
}

// The number in an id comes from a counter that outlives the buttons. The back button takes 0 and
// the four added ones 1 to 4, so the back button present after RemoveAllButtons gets 5, not 0
// again.
TEST_F(DebugMenuTest, ANewPageHoldsOnlyItsBackButtonAndIdsAreNeverReused) {
  MakeManager();
  VeltoDebugMenu page("P");
  ASSERT_EQ(page._pButtons().size(), 1u);
  EXPECT_EQ(page._pButtons()[0]->_pButtonId(), "P_Button_0");
  EXPECT_EQ(page._pButtons()[0]->_pButtonText(), "");  // computed, read at Show
  page.Show(0);
  EXPECT_EQ(page._pButtons()[0]->_pButtonText(), "...");

  for (int i = 0; i < 4; ++i) page.AddButton(TextButton(page, "B" + std::to_string(i)));
  EXPECT_EQ(page._pButtons().back()->ToString(), "P_Button_4 [VeltoDebugMenuButton]");
  page.RemoveAllButtons();
  ASSERT_EQ(page._pButtons().size(), 1u);
  EXPECT_EQ(page._pButtons()[0]->_pButtonId(), "P_Button_5");
}

TEST_F(DebugMenuTest, TheBackTextFollowsTheOverrideFromTheNextShow) {
  MakeManager();
  struct Case {
    std::string override_;
    std::string expected;
  };
  for (const Case& c : {Case{"", "..."}, Case{"Back", "Back"}}) {
    // A fresh page per case, so its first Show reads the default "..." before the override is
    // written. Writing the override leaves the button's text alone until the second Show, and an
    // empty override falls back to "...".
    VeltoDebugMenu page("P");
    page.Show(0);
    page._pOverrideBackButtonText(c.override_);
    EXPECT_EQ(page._pButtons()[0]->_pButtonText(), "...") << "before the next Show";
    page.Show(0);
    EXPECT_EQ(page._pButtons()[0]->_pButtonText(), c.expected) << "override '" << c.override_ << "'";
  }
}

TEST_F(DebugMenuTest, AddingTwiceKeepsOneCopyAndRemovingAStrangerChangesNothing) {
  MakeManager();
  VeltoDebugMenu page("P");
  // The page must be open before the add: that is what makes AddButton read the computed text
  // immediately instead of leaving it to the next Show.
  page.Show(0);
  int reads = 0;
  // The text function counts its own calls, which makes a repeated OnShow visible even though the
  // text itself would stay "C".
  auto computed = std::make_shared<Button>(&page, Button::DGetText([&] { ++reads; return std::string("C"); }), Button::DOnPress{});
  page.AddButton(computed);
  EXPECT_EQ(reads, 1) << "an open page reads a new button's text at once";
  page.AddButton(computed);
  EXPECT_EQ(reads, 1) << "the second add does not run OnShow";
  EXPECT_EQ(page._pButtons().size(), 2u);

  // The stranger was built for another page and was added to neither list, so removing it must
  // leave both the list and the laid-out rectangle as they were.
  VeltoDebugMenu other("Q");
  auto stranger = TextButton(other, "S");
  const engine::Rect before = page._pButtonRect();
  page.RemoveButton(stranger.get());
  EXPECT_EQ(page._pButtons().size(), 2u);
  EXPECT_EQ(page._pButtonRect(), before);
  page.RemoveButton(computed.get());
  EXPECT_EQ(page._pButtons().size(), 1u);
}

TEST_F(DebugMenuTest, AButtonAddedWhileThePageIsOpenShowsItsComputedTextInItsFirstDraw) {
  VeltoDebugMenuManager* m = MakeManager();
  auto page = std::make_shared<VeltoDebugMenu>("P");
  m->NavigateTo(page);
  // Show and a first draw are over before the button arrives, so its text can come only from the
  // add itself.
  Frame();
  page->AddButton(std::make_shared<Button>(page.get(), Button::DGetText([] { return std::string("Computed"); }),
                                           Button::DOnPress{}));
  Frame();
  EXPECT_NE(ButtonLabel("Computed"), nullptr);
}

TEST_F(DebugMenuTest, PlaceholdersFillTheVisibleGridOnly) {
  MakeManager();
  struct Case {
    int buttons;
    bool singleColumn;
    size_t placeholders;
  };
  // 6 x 4 cells by default; a single column has 1 x 4.
  for (const Case& c : {Case{5, false, 19}, Case{5, true, 0}, Case{2, true, 2}, Case{30, false, 0}}) {
    // Closes the page of the previous case, so the frame below draws the new page from an
    // otherwise empty stack.
    VeltoDebugMenuManager::_pInstance()->ExitAllMenus();
    auto page = std::make_shared<VeltoDebugMenu>("P");
    page->_pIsSingleColumn(c.singleColumn);
    // Starts at 1 because the back button already counts as one. Five buttons leave 24 - 5 = 19
    // cells to fill, or none in a single column of four; two leave 4 - 2 = 2, and thirty overflow
    // the grid.
    for (int i = 1; i < c.buttons; ++i) page->AddButton(TextButton(*page, "B" + std::to_string(i)));
    VeltoDebugMenuManager::_pInstance()->NavigateTo(page);
    Frame();
    EXPECT_EQ(PlaceholderCount(), c.placeholders) << c.buttons << " buttons, single column " << c.singleColumn;
    // Placeholders are not counted as buttons, and buttons past the visible cells still are: the
    // last case expects all 30 although 24 fit.
    EXPECT_EQ(ButtonTexts().size(), static_cast<size_t>(c.buttons));
  }
}

TEST_F(DebugMenuTest, TheButtonRectangleIsTheUnionOfTheCellsLessTheScrollBar) {
  VeltoDebugMenuManager* m = MakeManager();
  VeltoDebugMenu page("P");
  // Seven plus the back button make eight. The rectangle is up to date after the adds alone,
  // without a Show. Its width is 1245 + 25 - 25 = 1245 and its height 131.5 + 5 = 136.5; the full
  // first row sets the width although the second holds two cells.
  for (int i = 1; i < 8; ++i) page.AddButton(TextButton(page, "B"));
  // Cells of 207.5 x 65.75 with 5 px spacing; eight buttons reach the
  // second cell of the second row; the scroll bar is 20 px at 768.
  const engine::Rect expected{5, 5, 207.5f * 6 + 5 * 5 - (20 + 5), 65.75f * 2 + 5};
  EXPECT_EQ(page._pButtonRect(), expected);
  EXPECT_EQ(m->_pScrollBarWidth(), 20);
}

// The information text: a function, a fixed text written over it, a draw
// delegate, and continuous refresh.
TEST_F(DebugMenuTest, InfoTextRules) {
  VeltoDebugMenuManager* m = MakeManager();

  VeltoDebugMenu plain("Plain");
  EXPECT_EQ(plain._pInfoText(), std::nullopt) << "no function: no text";
  plain._pInfoText(std::string("fixed"));
  plain.Show(0);
  EXPECT_EQ(plain._pDebugText(), "fixed") << "without a function a written text stays";
  plain._pInfoText(std::string("again"));
  EXPECT_EQ(plain._pDebugText(), "again");

  // The number in the text tells which run produced it, so the checks below also show when the
  // function did not run.
  int calls = 0;
  VeltoDebugMenu withFunction("F");
  withFunction.AddInfoTextFunction([&] { return "run " + std::to_string(++calls); }, false);
  withFunction._pInfoText(std::string("written"));
  EXPECT_EQ(withFunction._pDebugText(), "written");
  // Reading _pInfoText runs the function, while _pDebugText returns the stored text. Getting "run
  // 1" here proves that neither the write nor the check before it called the function; Show then
  // makes run 2.
  EXPECT_EQ(withFunction._pInfoText(), "run 1") << "the page's own function is back";
  withFunction.Show(0);
  EXPECT_EQ(withFunction._pDebugText(), "run 2") << "replaced at the next Show";

  // The delegate draws while no text is defined, never once one is.
  auto delegated = std::make_shared<VeltoDebugMenu>("D");
  int drawn = 0;
  engine::Rect drawnRect;
  delegated->AddInfoAreaFunction([&](const engine::Rect& rect, const engine::gui::GuiStyle&) {
    ++drawn;
    drawnRect = rect;
  });
  m->NavigateTo(delegated);
  Frame();
  Frame();
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(drawnRect, delegated->_pTextContentRect());
  // From here the delegate must stay silent, so the third frame leaves the count at 2.
  delegated->_pInfoText(std::string(""));  // empty text still counts as defined
  Frame();
  EXPECT_EQ(drawn, 2);

  // Continuous refresh runs the function after every draw.
  m->ExitAllMenus();
  int runs = 0;
  auto live = std::make_shared<VeltoDebugMenu>("L", true);
  live->AddInfoTextFunction([&] { return "n" + std::to_string(++runs); }, false);
  m->NavigateTo(live);
  // Show makes the first run. Frame one draws "n1" and then fetches "n2"; frame two draws "n2" and
  // then fetches "n3", which gives three runs with "n2" on screen.
  EXPECT_EQ(runs, 1);
  Frame();
  Frame();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(LabelCount("n2"), 1u) << "a frame draws the text of the previous refresh";
}

TEST_F(DebugMenuTest, TheContentRectangleIsTheTextsUnwrappedSizeOnceTextIsDefined) {
  VeltoDebugMenuManager* m = MakeManager();
  VeltoDebugMenu page("P");
  const std::string text = std::string("a: 1") + VeltoDebugMenu::NEW_LINE + "bb: 2" + VeltoDebugMenu::NEW_LINE;
  page.AddInfoTextFunction([&] { return text; }, false);
  page.Show(0);
  // Measures the whole text without a width limit, so the longest line sets the width. The page
  // adds 1 to that width but takes the height as it is.
  const engine::Vector2 size = m->_infoTextStyle.CalcSize(text);
  EXPECT_EQ(page._pTextContentRect().x, m->_infoTextDisplayArea.x);
  EXPECT_EQ(page._pTextContentRect().width, size.x + 1);
  EXPECT_EQ(page._pTextContentRect().height, size.y);

  // With no text to measure, the width falls back to the display area less the 20 px scroll bar
  // and its 5 px gap.
  VeltoDebugMenu empty("E");
  empty.Show(0);
  EXPECT_EQ(empty._pTextContentRect().width, m->_infoTextDisplayArea.width - (20 + 5));
}

// Records the order of the page's steps as they run.
class OrderPage : public VeltoDebugMenu {
 public:
  // The log is kept by reference and is written to even while the page hides, so it must outlive
  // the page. The button and event handlers capture this, and the page itself holds them.
  explicit OrderPage(std::vector<std::string>& log) : VeltoDebugMenu("O"), _log(log) {
    AddButton(std::make_shared<VeltoDebugMenuButton>(this, VeltoDebugMenuButton::DGetText([this] {
      _log.push_back(std::string("button text, depth ") + std::to_string(_pDepth()));
      return std::string("b");
    }), VeltoDebugMenuButton::DOnPress{}));
    _onShown().Add([this](VeltoDebugMenu*) { _log.push_back("shown event, depth " + std::to_string(_pDepth())); });
    _onHidden().Add([this](VeltoDebugMenu*) { _log.push_back("hidden event"); });
  }
  // Logs first and then calls the base, which does the real refresh; without that call the page's
  // information text would not be updated.
  void RefreshText() override {
    _log.push_back(std::string("refresh, showing ") + (_pIsShowing() ? "yes" : "no"));
    VeltoDebugMenu::RefreshText();
  }

 protected:
  void OnPreShow() override { _log.push_back(std::string("pre-show, showing ") + (_pIsShowing() ? "yes" : "no")); }
  void OnShown() override { _log.push_back("shown, depth " + std::to_string(_pDepth())); }
  // By the time this hook runs, Hide has already cleared the showing flag and set the depth back
  // to -1, so an override cannot learn the former depth here.
  void OnHidden() override {
    _log.push_back(std::string("hidden, showing ") + (_pIsShowing() ? "yes" : "no") + ", depth " + std::to_string(_pDepth()));
  }

 private:
  std::vector<std::string>& _log;
};

TEST_F(DebugMenuTest, ShowAndHideRunTheirStepsInOrder) {
  MakeManager();
  std::vector<std::string> log;
  OrderPage page(log);
  // Drops anything logged during construction, so the comparison starts at Show.
  log.clear();
  // The showing flag is set before the refresh, but the depth only after the button texts are
  // read. A text function therefore still sees -1, while OnShown and the shown event see 3.
  page.Show(3);
  page.Hide();
  const std::vector<std::string> expected{
      "pre-show, showing no", "refresh, showing yes", "button text, depth -1", "shown, depth 3",
      "shown event, depth 3", "hidden, showing no, depth -1", "hidden event"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(page._pDepth(), -1);
}

TEST_F(DebugMenuTest, RefreshInfoAndWrittenTextRunTheDerivedRefresh) {
  VeltoDebugMenuManager* m = MakeManager();
  std::vector<std::string> log;
  auto page = std::make_shared<OrderPage>(log);
  // Passing true gives the page the "Refresh Info" button that is pressed below.
  page->AddInfoTextFunction([] { return std::string("t"); }, true);
  m->NavigateTo(page);
  Frame();
  // Removes the entries from opening the page. The two left must be one refresh from the press and
  // one from the write; neither reads the button texts again, or a "button text" entry would
  // appear.
  log.clear();
  ASSERT_TRUE(Press("Refresh Info"));
  page->_pInfoText(std::string("w"));
  const std::vector<std::string> expected{"refresh, showing yes", "refresh, showing yes"};
  EXPECT_EQ(log, expected);
  m->ExitAllMenus();  // the page writes to the log as it hides
}

TEST_F(DebugMenuTest, APressRunsTheActionBeforeTheTargetAndShowsNewTextAtOnce) {
  VeltoDebugMenuManager* m = MakeManager();
  auto page = std::make_shared<VeltoDebugMenu>("P");
  auto target = std::make_shared<VeltoDebugMenu>("Target");
  // A button built from a target page instead of a text is labelled with that page's name, which
  // is why "Target" can be pressed below.
  auto opener = std::make_shared<Button>(page.get(), target);
  page->AddButton(opener);
  bool on = false;
  auto toggle = std::make_shared<Button>(page.get(), Button::DGetText([&] { return std::string(on ? "ON" : "OFF"); }),
                                         Button::DOnPress([&] { on = !on; }));
  page->AddButton(toggle);
  m->NavigateTo(page);
  Frame();
  ASSERT_TRUE(Press("OFF"));
  EXPECT_TRUE(on);
  EXPECT_EQ(toggle->_pButtonText(), "ON") << "the press re-reads the text";
  // The toggle has no target, so its press leaves the stack alone. The opener's press then puts
  // the target on top at depth 1, above the page at 0.
  EXPECT_EQ(m->_pNavigationStack().size(), 1u);
  ASSERT_TRUE(Press("Target"));
  ASSERT_EQ(m->_pNavigationStack().size(), 2u);
  EXPECT_EQ(m->_pNavigationStack().back(), target);
  EXPECT_EQ(target->_pDepth(), 1);
  EXPECT_EQ(page->FindButtonByNavigateTo(target.get()), opener);
  EXPECT_EQ(page->FindButtonByNavigateTo(page.get()), nullptr);
  m->ExitAllMenus();  // the toggle's text reads a local of this test
}

TEST_F(DebugMenuTest, ShowResetsBothScrollOffsets) {
  VeltoDebugMenuManager* m = MakeManager();
  auto page = std::make_shared<VeltoDebugMenu>("P");
  std::string tall;
  for (int i = 0; i < 200; ++i) tall += "line: " + std::to_string(i) + VeltoDebugMenu::NEW_LINE;
  page->AddInfoTextFunction([&] { return tall; }, false);
  // Forty buttons with the back button need seven rows of six where four are visible, so the grid
  // has something to scroll.
  for (int i = 1; i < 40; ++i) page->AddButton(TextButton(*page, "B" + std::to_string(i)));
  m->NavigateTo(page);
  Frame();
  Frame();  // the layout scroll view knows its content from the previous pass
  // View 0 is the button grid and view 1 the information text. The offsets reach the page when the
  // next frame draws.
  recorder->ScrollTo(0, {0, 100});
  recorder->ScrollTo(1, {0, 50});
  Frame();
  EXPECT_EQ(page->_pButtonScrollPosition(), engine::Vector2(0, 100));
  EXPECT_EQ(page->_pInfoScrollPosition(), engine::Vector2(0, 50));
  // Show on the page that is already open is enough to reset both offsets, with no frame in
  // between.
  page->Show(0);
  EXPECT_EQ(page->_pButtonScrollPosition(), engine::Vector2(0, 0));
  EXPECT_EQ(page->_pInfoScrollPosition(), engine::Vector2(0, 0));
}

// Presses that change the list being drawn, or drop the page being drawn.
TEST_F(DebugMenuTest, APressMayRebuildOrDropThePageBeingDrawn) {
  VeltoDebugMenuManager* m = MakeManager();
  auto page = std::make_shared<VeltoDebugMenu>("P");
  // The buttons' actions use a raw pointer, because a shared one stored in the page's own buttons
  // would make the page own itself and never be freed.
  VeltoDebugMenu* raw = page.get();
  int generation = 0;
  // The first step removes the very button whose action is running, and the action goes on using
  // its captures afterwards. The press must therefore keep that button alive until the action
  // returns.
  std::function<void()> rebuild = [&] {
    raw->RemoveAllButtons();
    ++generation;
    for (int i = 0; i < 12; ++i)
      raw->AddButton(std::make_shared<Button>(raw, "G" + std::to_string(generation) + "_" + std::to_string(i), rebuild));
  };
  page->AddButton(std::make_shared<Button>(raw, "rebuild", rebuild));
  m->NavigateTo(page);
  Frame();
  ASSERT_TRUE(Press("rebuild"));
  Frame();
  EXPECT_NE(ButtonLabel("G1_11"), nullptr);
  ASSERT_TRUE(Press("G1_3"));
  Frame();
  EXPECT_NE(ButtonLabel("G2_0"), nullptr);
  EXPECT_EQ(ButtonLabel("G1_0"), nullptr);

  // The only owner of a page lets go of it from inside its own button.
  auto lonely = std::make_shared<VeltoDebugMenu>("Lonely");
  lonely->AddButton(std::make_shared<Button>(lonely.get(), "close all", [m] { m->ExitAllMenus(); }));
  m->NavigateTo(lonely);
  // After these resets the manager's navigation stack holds the last references, so ExitAllMenus
  // releases both pages while the press is still being handled.
  lonely.reset();
  page.reset();
  Frame();
  ASSERT_TRUE(Press("close all"));
  EXPECT_FALSE(m->_pIsShowing());
}

TEST_F(DebugMenuTest, WithoutAManagerAPageIsBuiltButNeitherLaidOutNorDrawn) {
  auto page = std::make_shared<VeltoDebugMenu>("P");
  page->AddButton(TextButton(*page, "B"));
  page->AddInfoTextFunction([] { return std::string("t"); }, true);
  // Show must work without a manager. The grid falls back to one cell and an empty rectangle, and
  // the text function given above does not count as defined text.
  page->Show(0);
  EXPECT_EQ(page->_pColumnCount(), 1);
  EXPECT_EQ(page->_pRowCount(), 1);
  EXPECT_EQ(page->_pButtonRect(), engine::Rect{});
  EXPECT_FALSE(page->_pHasTextDefined());
  page->OnGUI();
  Frame();
  EXPECT_EQ(recorder->calls().size(), 0u);
  VeltoDebugMenuManager::NavigateBack();  // the back button's action: nothing to do
}

TEST_F(DebugMenuTest, ThePageAndItsButtonsAnswerTheDpadInterfacesWithFixedValues) {
  MakeManager();
  VeltoDebugMenu page("P");
  VeltoEngine::DpadUI::IScreen& screen = page;
  // Starts at a value the call would not produce, so the -1 proves that the output argument is
  // written even though the result is false.
  int depth = 7;
  EXPECT_FALSE(screen.GetBlockingElementDepth(depth));
  EXPECT_EQ(depth, -1);
  // Zero although the page holds its back button: the count does not follow the button list. The
  // depth, by contrast, does follow Show and Hide.
  EXPECT_EQ(screen._pElementCount(), 0);
  EXPECT_TRUE(screen._pIsBlocking());
  EXPECT_TRUE(screen._pIsScrollingVertical());
  EXPECT_FALSE(screen._pIsScrollingHorizontal());
  page.Show(2);
  EXPECT_EQ(screen._pDepth(), 2);
  page.Hide();
  EXPECT_EQ(screen._pDepth(), -1);

  Button& back = *page._pButtons()[0];
  back.SetRect({1, 2, 3, 4});
  EXPECT_EQ(back._pRect(), (engine::Rect{1, 2, 3, 4}));
  EXPECT_EQ(back._pScreen(), &page);
  // A nested button builds its id from its parent's id, an underscore and its own name, and
  // reports the parent's page as its menu.
  Button::DpadUINestedButton nested(&back, "n");
  EXPECT_EQ(nested._pButtonId(), "P_Button_0_n");
  EXPECT_EQ(nested._pMenu(), &page);
}

}  // namespace
}  // namespace debugmenu_test
