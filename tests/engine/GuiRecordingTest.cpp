// The immediate-mode GUI with the recording backend: what is drawn where,
// simulated presses, scroll views, styles and state, and which handlers
// get the repaint pass.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiSystem.h"
#include "engine/gui/RecordingGuiBackend.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;
using namespace engine::gui;

// A behaviour whose OnGUI runs a function set by the test.
class GuiProbe : public Behaviour, public IGuiHandler {
 public:
  std::function<void()> draw;
  // Counts passes even when draw is empty, so a probe made with nullptr still shows whether its
  // handler was reached.
  int calls = 0;
  void OnGUI() override {
    ++calls;
    if (draw) draw();
  }
};

// Swaps in a backend that records calls. GuiSystem owns it and the fixture keeps a plain pointer,
// so recorder may be used just while that backend stays installed. The fixed 1280 by 720 screen is
// what the clip of a control outside a scroll view is compared with.
class GuiRecordingTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetResolution(1280, 720, false);
    auto backend = std::make_unique<RecordingGuiBackend>();
    recorder = backend.get();
    GuiSystem::SetBackend(std::move(backend));
  }
  // draw runs during later frames and can capture the test's locals by reference, so frames may be
  // stepped only while those locals live.
  GuiProbe* MakeProbe(std::function<void()> draw) {
    GuiProbe* probe = GameObject::Create("Probe")->AddComponent<GuiProbe>();
    probe->draw = std::move(draw);
    return probe;
  }
  RecordingGuiBackend* recorder = nullptr;
};

TEST_F(GuiRecordingTest, RecordsBoxesLabelsAndButtonsAtTheirRectangles) {
  GuiStyle title;
  title.fontSize = 28;
  title.fontStyle = EFontStyle::BOLD;
  title.alignment = ETextAnchor::MIDDLE_CENTER;
  title.normal.textColor = Color{1, 1, 0, 1};
  MakeProbe([&] {
    EXPECT_TRUE(GuiEvent::isRepaint());
    GUI::Box({25, 25, 180, 25}, "ScreenInGame");
    GUI::Label({0, 0, 400, 40}, "MAIN DEBUG MENU", &title);
    GUI::Button({10, 600, 200, 60}, "Back");
  });
  StepFrame();
  const auto& calls = recorder->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, EGuiCall::BOX);
  EXPECT_EQ(calls[0].rect, (Rect{25, 25, 180, 25}));
  EXPECT_EQ(calls[0].text, "ScreenInGame");
  EXPECT_EQ(calls[1].style, title);
  EXPECT_EQ(calls[1].style.EffectiveFontSize(), 28);
  const GuiCall* back = recorder->FindFirst(EGuiCall::BUTTON, "Back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->rect, (Rect{10, 600, 200, 60}));
  EXPECT_EQ(back->clip, (Rect{0, 0, 1280, 720}));
  EXPECT_EQ(back->style.name, "button");  // the skin's style when none is given
}

TEST_F(GuiRecordingTest, ASimulatedClickPressesTheButtonInTheNextPassOnly) {
  int presses = 0;
  MakeProbe([&] {
    if (GUI::Button({10, 600, 200, 60}, "Back")) ++presses;
    if (GUI::Button({10, 600, 200, 60}, "Under")) presses += 100;  // drawn later: not reached by the click
    GUI::Button({300, 600, 200, 60}, "Other");
  });
  StepFrame();
  // A frame has to run first, so that there is a recorded button to click; the press itself shows
  // in the next frame.
  ASSERT_TRUE(recorder->ClickButton("Back"));
  EXPECT_FALSE(recorder->ClickButton("Missing"));
  StepFrame();
  // A click reaching the covered button too would have made this 101.
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(recorder->FindFirst(EGuiCall::BUTTON, "Back")->pressed);
  StepFrame();
  EXPECT_EQ(presses, 1);
  recorder->ClickAt({5, 5});  // on nothing
  StepFrame();
  EXPECT_EQ(presses, 1);
}

TEST_F(GuiRecordingTest, ADisabledGuiDrawsDimmedButtonsThatCannotBePressed) {
  int presses = 0;
  MakeProbe([&] {
    GUI::SetEnabled(false);
    GUI::SetColor(Color{1, 1, 1, 0.5f});
    GUI::SetBackgroundColor(Color{0, 0, 0, 0.5f});
    if (GUI::Button({0, 0, 100, 100}, "")) ++presses;
  });
  StepFrame();
  // The point lies inside the button's 100 by 100 rectangle, so the missing press comes from the
  // disabled state alone.
  recorder->ClickAt({50, 50});
  StepFrame();
  EXPECT_EQ(presses, 0);
  const GuiCall& call = recorder->calls()[0];
  EXPECT_FALSE(call.state.enabled);
  EXPECT_EQ(call.state.color, (Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(call.state.backgroundColor, (Color{0, 0, 0, 0.5f}));
}

TEST_F(GuiRecordingTest, ScrollViewsOffsetAndClipTheirContent) {
  Vector2 scroll{0, 30};
  int pressed = 0;
  MakeProbe([&] {
    // The result is stored back into scroll: it carries the clamped offset, and the one set
    // through ScrollTo(), from pass to pass.
    scroll = GUI::BeginScrollView({10, 20, 100, 50}, scroll, {0, 0, 100, 200});
    if (GUI::Button({0, 40, 100, 20}, "Inside")) ++pressed;
    if (GUI::Button({0, 100, 100, 20}, "Below")) pressed += 100;
    GUI::EndScrollView();
    GUI::Label({0, 0, 10, 10}, "After");
  });
  StepFrame();
  const GuiCall* inside = recorder->FindFirst(EGuiCall::BUTTON, "Inside");
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->rect, (Rect{10, 30, 100, 20}));  // 20 + 40 - 30
  EXPECT_EQ(inside->clip, (Rect{10, 20, 100, 50}));
  EXPECT_EQ(recorder->FindFirst(EGuiCall::LABEL, "After")->rect, (Rect{0, 0, 10, 10}));  // outside again
  const GuiCall& view = recorder->calls()[0];
  EXPECT_EQ(view.kind, EGuiCall::BEGIN_SCROLL_VIEW);
  EXPECT_EQ(view.contentSize, Vector2(100, 200));
  // The button below the view is drawn but clipped: a click there does nothing.
  const GuiCall* below = recorder->FindFirst(EGuiCall::BUTTON, "Below");
  // Below is drawn at 20 + 100 - 30 = 90, so the click lands at 95, past the view's bottom edge at
  // 20 + 50 = 70. The rectangle is read before the next frame records anew.
  recorder->ClickAt({50, below->rect.y + 5});
  StepFrame();
  EXPECT_EQ(pressed, 0);
  recorder->ClickAt({50, 35});
  StepFrame();
  EXPECT_EQ(pressed, 1);
  // Offsets stay in range, and the view can be scrolled from outside.
  scroll = {0, 500};
  StepFrame();
  // The furthest offset is the content height less the view height, 200 - 50 = 150.
  EXPECT_EQ(scroll, Vector2(0, 150));
  recorder->ScrollTo(0, {0, 60});
  StepFrame();
  EXPECT_EQ(scroll, Vector2(0, 60));
}

TEST_F(GuiRecordingTest, LayoutAreasStackLabelsAndMeasureTheirScrollContent) {
  GuiStyle fixed;
  MakeProbe([&] {
    GUILayout::BeginArea({100, 50, 300, 200});
    GUILayout::Label("first", &fixed, 200, 30);
    GUILayout::BeginScrollView({0, 0});
    GUILayout::Label("one", &fixed, 250, 120);
    GUILayout::Label("two", &fixed, 250, 120);
    GUILayout::EndScrollView();
    GUILayout::EndArea();
  });
  StepFrame();
  EXPECT_EQ(recorder->FindFirst(EGuiCall::LABEL, "first")->rect, (Rect{100, 50, 200, 30}));
  // The view starts below the 30 high first label at 50 + 30 = 80, and "one" takes 120 more, which
  // gives 200.
  EXPECT_EQ(recorder->FindFirst(EGuiCall::LABEL, "two")->rect, (Rect{100, 200, 250, 120}));
  const GuiCall* view = &recorder->calls()[1];
  ASSERT_EQ(view->kind, EGuiCall::BEGIN_SCROLL_VIEW);
  EXPECT_EQ(view->rect, (Rect{100, 80, 300, 170}));  // the rest of the area
  EXPECT_EQ(view->contentSize, Vector2(0, 0));     // unknown in the first pass
  StepFrame();
  // The first pass measured the content: the widest label is 250, and the two heights add up to
  // 240.
  EXPECT_EQ(recorder->calls()[1].contentSize, Vector2(250, 240));
}

TEST_F(GuiRecordingTest, StyleMeasuresFollowTheFontMetrics) {
  // DejaVu Sans: ascender 1901, descender -483 (2384 units top to bottom);
  // "Warehouse 42" advances 14815 units, the bold face 16534.
  GuiStyle s;
  s.fontSize = 20;
  s.padding = {3, 5, 1, 2};
  const Vector2 size = s.CalcSize("Warehouse 42");
  // Text is scaled by font size over the 2384 units of line height, about 124.29 here; the 8 is
  // the horizontal padding 3 + 5, and the 3 in the height is 1 + 2.
  EXPECT_NEAR(size.x, 14815.0f * 20 / 2384 + 8, 1e-3f);
  EXPECT_NEAR(size.y, 20 + 3, 1e-3f);
  s.fontStyle = EFontStyle::BOLD;
  EXPECT_NEAR(s.CalcSize("Warehouse 42").x, 16534.0f * 20 / 2384 + 8, 1e-3f);
  EXPECT_NEAR(s.CalcSize("a\n\rb").y, 2 * 20 + 3, 1e-3f);  // debug lines: "\n\r" is one break
  s.fontStyle = EFontStyle::NORMAL;
  s.wordWrap = true;
  // The width less 8 of padding leaves about 136.29, enough for one "Warehouse 42" at 124.29 but
  // not two, so the text takes two lines. Bold has to be off by now: at 138.71 the bold phrase
  // would not fit on one line.
  EXPECT_NEAR(s.CalcHeight("Warehouse 42 Warehouse 42", 14815.0f * 20 / 2384 + 20), 2 * 20 + 3, 1e-3f);
}

TEST_F(GuiRecordingTest, EachHandlerStartsWithAFreshState) {
  // Black differs from the expected white, so the check also fails when the second handler does
  // not run.
  Color seen = Color::Black();
  MakeProbe([&] {
    GUI::SetColor(Color::Red());
    GUI::SetEnabled(false);
    GUI::BeginScrollView({100, 100, 10, 10}, {0, 0}, {0, 0, 10, 10});  // left open
  });
  MakeProbe([&] {
    seen = GUI::color();
    EXPECT_TRUE(GUI::enabled());
    GUI::Label({1, 2, 3, 4}, "second");
  });
  StepFrame();
  EXPECT_EQ(seen, Color::White());
  EXPECT_EQ(recorder->FindFirst(EGuiCall::LABEL, "second")->rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(recorder->Count(EGuiCall::END_SCROLL_VIEW), 1u);  // closed for the handler
}

TEST_F(GuiRecordingTest, OnlyEnabledActiveHandlersAndLiveOwnersGetThePass) {
  GuiProbe* on = MakeProbe(nullptr);
  GuiProbe* disabled = MakeProbe(nullptr);
  GuiProbe* inactive = MakeProbe(nullptr);
  disabled->SetEnabled(false);
  inactive->gameObject()->SetActive(false);
  GameObject* owner = GameObject::Create("Owner");
  int ownedCalls = 0, freeCalls = 0;
  GuiSystem::AddHandler([&] { ++ownedCalls; }, owner);
  const EventToken token = GuiSystem::AddHandler([&] { ++freeCalls; });
  StepFrames(2);
  EXPECT_EQ(on->calls, 2);
  EXPECT_EQ(disabled->calls, 0);
  EXPECT_EQ(inactive->calls, 0);
  EXPECT_EQ(ownedCalls, 2);
  EXPECT_EQ(freeCalls, 2);
  // The owned handler ends with its owner and needs no RemoveHandler(), while the free one has to
  // be removed by its token.
  DestroyImmediate(owner);
  EXPECT_TRUE(GuiSystem::RemoveHandler(token));
  StepFrame();
  EXPECT_EQ(ownedCalls, 2);
  EXPECT_EQ(freeCalls, 2);
  EXPECT_EQ(on->calls, 3);
  // One pass per frame, however many handlers it reaches: two frames before the removals and one
  // after.
  EXPECT_EQ(GuiSystem::passCount(), 3u);
}

TEST_F(GuiRecordingTest, WithoutABackendNothingRuns) {
  // Takes the fixture's recorder away, so recorder must not be used from here on.
  GuiSystem::SetBackend(nullptr);
  GuiProbe* probe = MakeProbe([] { GUI::Box({0, 0, 1, 1}, "x"); });
  StepFrames(3);
  EXPECT_EQ(probe->calls, 0);
  GUI::Box({0, 0, 1, 1}, "outside a pass");  // ignored, no crash
  EXPECT_FALSE(GUI::Button({0, 0, 1, 1}, "outside a pass"));
}

}  // namespace
