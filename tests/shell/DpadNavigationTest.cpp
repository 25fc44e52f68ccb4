// Focus moving between UI elements by direction, blocking screens and
// elements, analog buttons' rise and fall, and the axis-driven dpad fed
// through the simulated input source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/SimulatedInput.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"
#include "shell/dpad/AnalogButton.h"
#include "shell/dpad/AnalogDpad.h"
#include "shell/dpad/DpadUI.h"

namespace {

using ::testing::ElementsAre;
using VeltoEngine::DpadUI;

// Elements and screens append to this one list, so it records the order of callbacks across both.
// SetUp empties it before each test.
std::vector<std::string> gHeard;

struct FakeScreen;

// Stands in for a UI element with a fixed rectangle, which is why RefreshRect has nothing to do.
// Tests change depth and visible directly after adding it.
struct FakeElement : DpadUI::IElement {
  FakeElement(std::string n, engine::Rect r, FakeScreen* s) : name(std::move(n)), rect(r), screen(s) {}
  DpadUI::IScreen* _pScreen() const override;
  engine::Rect _pRect() const override { return rect; }
  int _pDepth() const override { return depth; }
  bool _pIsVisible() const override { return visible; }
  void RefreshRect() override {}
  void OnGainedFocus() override { gHeard.push_back("gained " + name); }
  void OnLostFocus() override { gHeard.push_back("lost " + name); }
  std::string name;
  engine::Rect rect;
  FakeScreen* screen;
  int depth = 0;
  bool visible = true;
};

struct FakeScreen : DpadUI::IScreen {
  int _pElementCount() const override { return static_cast<int>(elements.size()); }
  // No range check: the index must lie between 0 and _pElementCount() - 1.
  DpadUI::IElement* GetElement(int i) const override { return elements[static_cast<size_t>(i)].get(); }
  DpadUI::IElement* _pInitialFocusElement() const override { return initial; }
  int _pDepth() const override { return depth; }
  bool _pIsBlocking() const override { return blocking; }
  bool _pIsScrollingHorizontal() const override { return scrollsH; }
  bool _pIsScrollingVertical() const override { return false; }
  // A negative depth means that no element blocks. The depth is written to d in either case, so
  // callers must go by the return value.
  bool GetBlockingElementDepth(int& d) const override {
    d = blockingElementDepth;
    return blockingElementDepth >= 0;
  }
  void OnElementGainedFocus(DpadUI::IElement*) override { gHeard.push_back("screen gained"); }
  void OnElementLostFocus(DpadUI::IElement*) override { gHeard.push_back("screen lost"); }

  // The returned pointer stays valid as more elements are added, because the vector moves the
  // unique_ptrs and not the elements. Each element keeps a pointer to this screen, so the screen
  // must stay where it is.
  FakeElement* Add(const std::string& name, float x, float y, float w = 40, float h = 40) {
    elements.push_back(std::make_unique<FakeElement>(name, engine::Rect{x, y, w, h}, this));
    return elements.back().get();
  }
  std::vector<std::unique_ptr<FakeElement>> elements;
  FakeElement* initial = nullptr;
  int depth = 0;
  bool blocking = false;
  bool scrollsH = false;
  int blockingElementDepth = -1;
};

// Defined down here because turning a FakeScreen pointer into an IScreen pointer needs the
// complete type.
DpadUI::IScreen* FakeElement::_pScreen() const { return screen; }

class DpadNavigationTest : public engine::testing::EngineTest {
 protected:
  // The fixed 800 by 600 size decides what counts as off screen; the menu demo test sets its own
  // size.
  void SetUp() override {
    EngineTest::SetUp();
    gHeard.clear();
    engine::Screen::SetResolution(800, 600, false);
  }
  // Showing has two stages, called here in order. Leaving has two as well, which the popup test
  // calls one at a time to look at the state between them.
  static void Show(DpadUI& dpad, FakeScreen& screen) {
    dpad.OnShowScreen(&screen);
    dpad.OnShowScreenComplete(&screen);
  }
  // The cast holds because the screens these tests show contain FakeElements only. The menu demo
  // has elements of another type and uses FocusedName instead.
  static std::string Focus(const DpadUI& dpad) {
    auto* focused = static_cast<FakeElement*>(dpad._pFocusElement());
    return focused ? focused->name : "none";
  }
};

// A's right edge is at 40 and its far side in y is at 40, so C at (90, 60) is 50 across and 20
// along y away, and atan(20 / 50) is about 22 degrees. C is nearer, at about 54 against 100, yet B
// wins by lying straight ahead. The callbacks run element before screen, and the old focus is told
// of its loss before the new one gains it.
TEST_F(DpadNavigationTest, AnElementWithinTheCloseAngleBeatsANearerOneFurtherOff) {
  DpadUI dpad("Menu");
  FakeScreen screen;
  screen.Add("A", 0, 0);
  screen.Add("B", 140, 0);  // gap (100, 0)
  screen.Add("C", 90, 60);  // gap (50, 20): about 22 degrees off
  Show(dpad, screen);
  EXPECT_EQ(Focus(dpad), "A");
  dpad.ChangeFocus({1, 0});
  EXPECT_EQ(Focus(dpad), "B");
  EXPECT_THAT(gHeard, ElementsAre("gained A", "screen gained", "lost A", "screen lost", "gained B", "screen gained"));
}

TEST_F(DpadNavigationTest, CandidatesRankByClosenessThenGapThenActivationOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, engine::Vector2>> others;  // name, position
    std::string expected;
  };
  // From A at (0, 0) size 40 moving right; tan(59 deg) * gap and tan(61 deg) * gap set the angles.
  const Case cases[] = {
      {"the smaller gap of two close ones", {{"Far", {240, 0}}, {"Near", {140, 0}}}, "Near"},
      {"equal gaps: the earlier one", {{"First", {140, 0}}, {"Second", {140, 0}}}, "First"},
      {"59 degrees with no close one", {{"Steep", {50, 40 + 10 * 1.6643f}}}, "Steep"},
      {"59 degrees loses to a far close one", {{"Steep", {50, 40 + 10 * 1.6643f}}, {"Close", {400, 0}}}, "Close"},
      {"61 degrees never", {{"TooSteep", {50, 40 + 10 * 1.8040f}}}, "A"},
  };
  // Each case gets a fresh dpad and screen. The steep ones start at x 50, a gap of 10 from A; at
  // 59 degrees y is 56.643, a gap of 16.643, and at 61 degrees the gap is 18.04. The limit lies
  // between the two, and beyond it focus stays on A. Close wins over Steep although its gap is
  // 360.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DpadUI dpad("Menu");
    FakeScreen screen;
    screen.Add("A", 0, 0);
    for (const auto& [name, at] : c.others) screen.Add(name, at.x, at.y);
    Show(dpad, screen);
    dpad.ChangeFocus({1, 0});
    EXPECT_EQ(Focus(dpad), c.expected);
  }
}

TEST_F(DpadNavigationTest, ABlockingPopupHidesTheScreenBeneathUntilItHasLeft) {
  DpadUI dpad("Menu");
  FakeScreen base;
  base.depth = 1;
  base.Add("Play", 0, 0);
  base.Add("Quit", 0, 100);
  FakeScreen popup;
  popup.depth = 5;
  popup.blocking = true;
  popup.Add("Yes", 300, 300);
  popup.Add("No", 400, 300);
  // No was added second, so focus landing there shows that the screen's initial element goes
  // before the first one added.
  popup.initial = popup.elements[1].get();
  Show(dpad, base);
  EXPECT_EQ(Focus(dpad), "Play");
  Show(dpad, popup);
  EXPECT_EQ(Focus(dpad), "No");  // the popup's initial focus
  dpad.ChangeFocus({0, -1});     // nothing of the base screen is targetable
  EXPECT_EQ(Focus(dpad), "No");
  dpad.OnExitScreen(&popup);
  EXPECT_EQ(Focus(dpad), "none");  // still blocking while it leaves
  dpad.OnExitScreenComplete(&popup);
  EXPECT_EQ(Focus(dpad), "Play");
  EXPECT_EQ(dpad._pActiveScreenCount(), 1);
}

// Under is added first but gets no focus, as its depth 1 is below the blocking depth 3, while Over
// at exactly 3 still counts. Moving left would otherwise reach Under, which lies straight ahead
// across a gap of 60.
TEST_F(DpadNavigationTest, ABlockingElementHidesLowerElementsOfItsScreen) {
  DpadUI dpad("Menu");
  FakeScreen screen;
  screen.depth = 2;
  screen.blockingElementDepth = 3;
  screen.Add("Under", 0, 0)->depth = 1;
  screen.Add("Over", 100, 0)->depth = 3;
  Show(dpad, screen);
  EXPECT_EQ(Focus(dpad), "Over");
  dpad.ChangeFocus({-1, 0});
  EXPECT_EQ(Focus(dpad), "Over");
}

TEST_F(DpadNavigationTest, OffScreenElementsCountOnlyOnScrollingScreens) {
  for (bool scrolls : {false, true}) {
    SCOPED_TRACE(scrolls);
    DpadUI dpad("Menu");
    FakeScreen screen;
    screen.scrollsH = scrolls;
    screen.Add("OnScreen", 100, 100);
    // Spans x from -200 to -160, wholly outside the screen, but straight to the left of OnScreen.
    screen.Add("OffLeft", -200, 100);
    Show(dpad, screen);
    dpad.ChangeFocus({-1, 0});
    EXPECT_EQ(Focus(dpad), scrolls ? "OffLeft" : "OnScreen");
  }
}

TEST_F(DpadNavigationTest, ChangingFocusWithoutOneWarnsAndLayoutChangesKeepAValidFocus) {
  DpadUI dpad("Menu");
  dpad.ChangeFocus({1, 0});
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "[DpadUI:Menu] Cannot change focus because no current focus"));

  FakeScreen screen;
  FakeElement* a = screen.Add("A", 0, 0);
  screen.Add("B", 100, 0);
  Show(dpad, screen);
  std::vector<std::pair<DpadUI::IElement*, DpadUI::IElement*>> changes;
  // Added after the screen is shown, so the first focus on A is not recorded and the move from A
  // to B is the one change expected.
  dpad._pOnFocusElementChanged().Add([&](DpadUI::IElement* o, DpadUI::IElement* n) { changes.emplace_back(o, n); });
  a->visible = false;
  // Hiding A sets a plain flag that notifies nobody; this call makes the dpad look at its focus
  // again.
  dpad.OnScreenLayoutChanged(&screen);
  EXPECT_EQ(Focus(dpad), "B");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, a);
}

TEST_F(DpadNavigationTest, AnalogButtonCoreRisesOverItsDownTimeAndDropsAtOnceWithNoUpTime) {
  VeltoEngine::AnalogButtonParams params;
  params._pDownTime(0.5f);
  params._pDownCurve().keys = {{0, 0}, {1, 1}};
  params._pUpCurve().keys = {{0, 0}, {1, 1}};
  VeltoEngine::AnalogButtonCore core;
  core.SetParams(params);
  params._pDownTime(10.0f);  // a copy was taken
  // The current time is a fraction of the down time, not seconds: 0.25 / 0.5 gives 0.5, and the
  // straight curve maps it to the same value. With the later 10 seconds it would be 0.025. The
  // next update would add 2 and is held at 1.
  core.Update(true, 0.25f);
  EXPECT_FLOAT_EQ(core._pCurrTime(), 0.5f);
  EXPECT_FLOAT_EQ(core._pValue(), 0.5f);
  core.Update(true, 1.0f);
  EXPECT_FLOAT_EQ(core._pCurrTime(), 1.0f);
  core.Update(false, 0.01f);
  EXPECT_FLOAT_EQ(core._pCurrTime(), 0.0f);
  EXPECT_FLOAT_EQ(core._pValue(), 0.0f);
}

TEST_F(DpadNavigationTest, AnalogDpadReportsEdgesFromTheSimulatedStick) {
  auto input = engine::SimulatedInput::Install();
  AnalogDpad dpad;
  int pressedUp = 0, releasedUp = 0;
  dpad._pOnJustPressedUp.Add([&] { ++pressedUp; });
  dpad._pOnJustReleasedUp.Add([&] { ++releasedUp; });
  // The stick rests, is pushed, is held and then eases back. At 0.95 up counts as pressed and at
  // 0.5 it no longer does, so a release does not need the stick to return to zero.
  const float values[] = {0, 0.95f, 0.95f, 0.5f};
  std::vector<std::string> seen;
  for (float v : values) {
    input->SetAxis("Vertical", v).NextFrame();
    StepFrame();
    // This dpad is a plain local, so the test updates it by hand, after StepFrame has brought in
    // the frame's axis value. P and R mark the edges, u that up is held.
    dpad.OnUpdate();
    seen.push_back(std::string(dpad._pIsJustPressedUp() ? "P" : "") + (dpad._pIsJustReleasedUp() ? "R" : "") +
                   (dpad._pIsPressedUp() ? "u" : "-"));
  }
  EXPECT_THAT(seen, ElementsAre("-", "Pu", "u", "R-"));
  EXPECT_EQ(pressedUp, 1);
  EXPECT_EQ(releasedUp, 1);
}

}  // namespace

// The shipped menu demo, driven by the simulated arrow keys and a stick.
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "shell/dpad/DpadMenuDemo.h"

namespace {

// Finds the focused element's index and reads the name of the child object at that index, so it
// relies on the menu's elements and its transform's children being in the same order. Gives none
// when no element matches.
std::string FocusedName(VeltoEngine::DpadMenuDemo* menu) {
  DpadUI::IElement* focus = menu->_pDpad()._pFocusElement();
  for (int i = 0; i < menu->_pElementCount(); ++i) {
    if (menu->GetElement(i) == focus) return menu->transform()->children()[static_cast<size_t>(i)]->gameObject()->GetName();
  }
  return "none";
}

TEST_F(DpadNavigationTest, TheShippedMenuDemoMovesByArrowKeysAndStick) {
  engine::Screen::SetResolution(1280, 720, false);
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  engine::SceneManager::SetBuildScenes({"DpadMenuDemo"});
  ASSERT_NE(engine::SceneManager::LoadScene("DpadMenuDemo"), nullptr);
  auto input = engine::SimulatedInput::Install();
  StepFrames(2);
  auto* menu = engine::FindObjectOfType<VeltoEngine::DpadMenuDemo>();
  // An ASSERT, because the test must end here rather than go on to use a null menu.
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(FocusedName(menu), "Play");

  input->KeyDown(engine::EKeyCode::RIGHT_ARROW).Wait(30).KeyUp(engine::EKeyCode::RIGHT_ARROW).Wait(30);
  // The steps cover both waits of 30, so the key is down and up again before focus is read. The 8
  // steps further down do the same for the stick's two waits of 3.
  StepFrames(62);
  EXPECT_EQ(FocusedName(menu), "Levels");

  // The same menu then takes the stick, where a negative Vertical value moves focus from Levels to
  // Music.
  input->SetAxis("Vertical", -1).Wait(3).SetAxis("Vertical", 0).Wait(3);
  StepFrames(8);
  EXPECT_EQ(FocusedName(menu), "Music");
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

}  // namespace
