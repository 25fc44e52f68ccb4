// Pointer events through the event system with the simulated input
// source: sorting order, blocking groups, interactability, the dispatcher
// switch, input overrides, drags and enter/exit.

#include <algorithm>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/input/Input.h"
#include "engine/ui/BaseInput.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/RectMask2D.h"

namespace uitest {
namespace {

// Gives each test an event system and a shared place for its button, so a tap at `onButton` hits
// whatever lies on top there.
class UiEventSystemTest : public UiTest {
 protected:
  void SetUp() override {
    // An override replaces the base set-up, so it has to be called here, and it runs before the
    // event system is made.
    UiTest::SetUp();
    eventSystem = MakeEventSystem();
  }
  EventSystem* eventSystem = nullptr;
  // The rectangle covers x 100 to 300 and y 100 to 180; `onButton` is its centre.
  const Rect buttonRect{100, 100, 200, 80};
  const Vector2 onButton{200, 140};
};

TEST_F(UiEventSystemTest, ATapClicksTheButtonOnce) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  MakeButton(canvas, "Play", buttonRect, &clicks);
  TapAt(onButton);
  EXPECT_EQ(clicks, 1);
  TapAt({20, 20});  // beside it
  EXPECT_EQ(clicks, 1);
}

// A mouse standing in for a finger highlights a button only while it is
// pressed on it: moved over it, and after the click, the button shows normal.
TEST_F(UiEventSystemTest, AMouseStandingInForAFingerHighlightsNothingWhileItsButtonIsUp) {
  engine::Input::SetMouseIsFinger(true);
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  Button* button = MakeButton(canvas, "Play", buttonRect, &clicks);
  // The pointer moves over the button without pressing. An ordinary mouse would highlight it here.
  Pointer()->PointerMove(onButton).NextFrame();
  StepFrames(2);
  EXPECT_EQ(button->currentSelectionState(), ESelectionState::NORMAL);
  Pointer()->PointerDown(onButton).NextFrame();
  StepFrames(2);
  EXPECT_EQ(button->currentSelectionState(), ESelectionState::PRESSED);
  Pointer()->PointerUp().NextFrame();
  StepFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->currentSelectionState(), ESelectionState::NORMAL);
}

TEST_F(UiEventSystemTest, AHigherSortedCanvasTakesThePress) {
  // The cover fills the screen, so a click is counted only when the button's canvas is sorted
  // above it. Negative orders compare as plain numbers: -2 lies above -3.
  struct Case {
    int buttonOrder, coverOrder;
    int expectedClicks;
  } cases[] = {{0, 5, 0}, {5, 0, 1}, {-3, -2, 0}, {2, 2, 0}};  // equal orders: the later canvas is on top
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.buttonOrder << " under " << c.coverOrder);
    Canvas* below = MakeCanvas("ButtonCanvas", c.buttonOrder);
    int clicks = 0;
    MakeButton(below, "Play", buttonRect, &clicks);
    // Made after the button's canvas, which decides the case with equal orders.
    Canvas* cover = MakeCanvas("CoverCanvas", c.coverOrder);
    MakeImage(cover, "Cover", {0, 0, 800, 600}, Color{0, 0, 0, 0.3f});
    TapAt(onButton);
    EXPECT_EQ(clicks, c.expectedClicks);
    // Both canvases go before the next case, or an old cover could take its press. The button also
    // holds the address of `clicks`, which ends with this pass of the loop.
    DestroyImmediate(below->gameObject());
    DestroyImmediate(cover->gameObject());
  }
}

TEST_F(UiEventSystemTest, ABlockingPanelGroupTakesThePressAndANonBlockingOneLetsItThrough) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  MakeButton(canvas, "Play", buttonRect, &clicks);
  // Made after the button and as large as the screen, so it lies over the button and is the first
  // thing a press meets.
  Image* panel = MakeImage(canvas, "Panel", {0, 0, 800, 600}, Color{0, 0, 0, 0.5f});
  CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0.0f);  // even a fully faded panel blocks while it blocks raycasts
  TapAt(onButton);
  EXPECT_EQ(clicks, 0);
  group->SetBlocksRaycasts(false);
  TapAt(onButton);
  EXPECT_EQ(clicks, 1);
  // A group that ignores its parents blocks again under a non-blocking one.
  Image* inner = MakeImage(panel, "Inner", {0, 0, 800, 600});
  // The inner group's own setting blocks, but the non-blocking group above it still applies, so
  // the tap goes through and the count rises to 2. Once it ignores its parents only its own
  // setting counts, and the next tap is stopped.
  CanvasGroup* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
  TapAt(onButton);
  EXPECT_EQ(clicks, 2);
  innerGroup->SetIgnoreParentGroups(true);
  TapAt(onButton);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiEventSystemTest, NonInteractableButtonsDoNotClickButStillBlock) {
  Canvas* canvas = MakeCanvas("Canvas");
  int behind = 0, front = 0;
  // Both buttons share one rectangle and Front is made later, so it lies on top. The zero for
  // `behind` shows that a switched-off button still holds back the press.
  MakeButton(canvas, "Behind", buttonRect, &behind);
  Button* button = MakeButton(canvas, "Front", buttonRect, &front);
  button->SetInteractable(false);
  TapAt(onButton);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(behind, 0);
  button->SetInteractable(true);
  // The button's own switch is on again here, so it is the group alone that keeps it from
  // clicking. IsInteractable() is true only when both allow it.
  CanvasGroup* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  TapAt(onButton);
  EXPECT_EQ(front, 0);
  EXPECT_FALSE(button->IsInteractable());
  group->SetInteractable(true);
  TapAt(onButton);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 0);
}

TEST_F(UiEventSystemTest, ASwitchedOffDispatcherDeliversNothing) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  Button* button = MakeButton(canvas, "Play", buttonRect, &clicks);
  // The recorder also sees events that are not clicks, such as enter and down, so an empty log
  // says more than a click count of 0.
  auto* recorder = button->gameObject()->AddComponent<EventRecorder>();
  eventSystem->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), nullptr);
  TapAt(onButton);
  Pointer()->Drag({{200, 140}, {260, 150}, {300, 160}});
  // More frames than the drag has points, so the log is not empty merely for lack of time.
  StepFrames(5);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(recorder->log->empty());
  eventSystem->SetEnabled(true);
  EXPECT_EQ(EventSystem::current(), eventSystem);
  TapAt(onButton);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventSystemTest, OnlyTheCurrentDispatcherSendsAndTheGlobalBlockStopsAll) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  MakeButton(canvas, "Play", buttonRect, &clicks);
  // A second event system does not replace the current one. It takes over only when the first is
  // switched off.
  EventSystem* second = MakeEventSystem("Second");
  EXPECT_EQ(EventSystem::current(), eventSystem);
  TapAt(onButton);
  EXPECT_EQ(clicks, 1);  // not twice
  eventSystem->SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), second);
  TapAt(onButton);
  EXPECT_EQ(clicks, 2);
  // The block is a static setting, not tied to one event system, so it also stops the one that has
  // just taken over. It stays until it is cleared, and the next tap then clicks again.
  EventSystem::SetInputBlockedEverywhere(true);
  TapAt(onButton);
  EXPECT_EQ(clicks, 2);
  EventSystem::SetInputBlockedEverywhere(false);
  TapAt(onButton);
  EXPECT_EQ(clicks, 3);
}

TEST_F(UiEventSystemTest, RaycastTargetsAndMasksDecideWhatIsHit) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  MakeButton(canvas, "Play", buttonRect, &clicks);
  // Lies over the button across the whole screen, but as it is no raycast target the press passes
  // through it.
  Image* decoration = MakeImage(canvas, "Decoration", {0, 0, 800, 600});
  decoration->SetRaycastTarget(false);
  TapAt(onButton);
  EXPECT_EQ(clicks, 1);
  // Only the part of a button inside its masked viewport can be pressed.
  RectTransform* viewport = MakeRect(canvas, "Viewport", {400, 300, 200, 200});
  viewport->gameObject()->AddComponent<RectMask2D>();
  int partial = 0;
  MakeButton(viewport, "Partial", {0, -50, 100, 100}, &partial);  // 250..350 high; the mask starts at 300
  // This point is inside the button but below 300, outside the mask, so it must miss. The next
  // one, at 320, is inside both.
  TapAt({450, 270});
  EXPECT_EQ(partial, 0);
  TapAt({450, 320});
  EXPECT_EQ(partial, 1);
}

TEST_F(UiEventSystemTest, PressReleaseEnterAndExitSequence) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* a = MakeImage(canvas, "A", {0, 0, 200, 200});
  Image* b = MakeImage(canvas, "B", {300, 0, 200, 200});
  auto* ra = a->gameObject()->AddComponent<EventRecorder>();
  auto* rb = b->gameObject()->AddComponent<EventRecorder>();
  // Both recorders write to one log, so the order of events between the two images can be checked
  // as well.
  rb->log = ra->log;
  // Press on A, move to B, release there: no click anywhere, and the
  // pointer stays over B.
  Pointer()->Drag({{50, 50}, {350, 50}});
  StepFrames(4);
  // A is left before B is entered. The release goes to A, which took the press, although the
  // pointer is over B by then.
  const std::vector<std::string> expected = {"A:enter", "A:down", "A:exit", "B:enter", "A:up"};
  EXPECT_EQ(*ra->log, expected);
  ra->log->clear();
  TapAt({50, 50});
  // The pointer was left over B, so the tap begins with B's exit. The click comes last, after the
  // release.
  const std::vector<std::string> tap = {"B:exit", "A:enter", "A:down", "A:up", "A:click"};
  EXPECT_EQ(*ra->log, tap);
}

// Reports one scripted touch and counts how often it is read.
class ScriptedInput : public BaseInput {
 public:
  std::vector<Touch> script;
  // Counts the touches handed out and is also the position in `script`. It is mutable because the
  // reading methods are const.
  mutable int reads = 0;
  // Reports a touch only while the script has entries left. GetTouch() has no bounds check of its
  // own, so a caller must ask here first.
  int touchCount() const override { return reads < static_cast<int>(script.size()) ? 1 : 0; }
  // Each call uses up one entry, whatever index is asked for. Reading twice in a frame would
  // therefore skip a phase of the touch.
  Touch GetTouch(int) const override { return script[static_cast<size_t>(reads++)]; }
  bool mousePresent() const override { return false; }
};

TEST_F(UiEventSystemTest, AnInputOverrideFeedsTheDispatcher) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  MakeButton(canvas, "Play", buttonRect, &clicks);
  auto* module = eventSystem->gameObject()->GetComponent<StandaloneInputModule>();
  auto* scripted = eventSystem->gameObject()->AddComponent<ScriptedInput>();
  Touch t;
  t.fingerId = 1;
  t.position = onButton;
  t.tapCount = 0;
  t.phase = ETouchPhase::BEGAN;
  // push_back stores a copy, so the same touch can be changed and added again as the release.
  scripted->script.push_back(t);
  t.phase = ETouchPhase::ENDED;
  scripted->script.push_back(t);
  module->SetInputOverride(scripted);
  EXPECT_EQ(module->input(), scripted);
  // The first frame reads BEGAN and the second ENDED at the same position, which makes a click on
  // release.
  StepFrame();
  EXPECT_EQ(clicks, 0);  // pressed
  StepFrame();
  EXPECT_EQ(clicks, 1);  // released on the button
  EXPECT_EQ(scripted->reads, 2);  // one read per frame
  // The script is used up, so touchCount() returns 0 and nothing more may be clicked or read.
  StepFrames(2);
  EXPECT_EQ(clicks, 1);
  module->SetInputOverride(nullptr);
  EXPECT_NE(module->input(), scripted);  // back to the device's input
  TapAt(onButton);
  EXPECT_EQ(clicks, 2);
}

// Drags take the press from the button: no click, and the scroll view
// under it gets the drag.
class DragRecorder : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  // One counter for each drag event. The component sits on the list behind the button, so it shows
  // whether the drag went up to the parent.
  int begin = 0, drags = 0, end = 0;
  void OnBeginDrag(PointerEventData&) override { ++begin; }
  void OnDrag(PointerEventData&) override { ++drags; }
  void OnEndDrag(PointerEventData&) override { ++end; }
};

TEST_F(UiEventSystemTest, ADragPastTheThresholdCancelsTheClick) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* list = MakeImage(canvas, "List", {0, 0, 800, 600});
  auto* drag = list->gameObject()->AddComponent<DragRecorder>();
  int clicks = 0;
  Button* button = MakeButton(list, "Item", buttonRect, &clicks);
  auto* recorder = button->gameObject()->AddComponent<EventRecorder>();
  // The second point is only about 3 units from the press and starts nothing. The third is 30
  // units away and begins the drag, and the fourth carries it on. The two counted drag events
  // match those two far points.
  Pointer()->Drag({{200, 140}, {203, 141}, {200, 170}, {200, 200}});
  StepFrames(6);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(drag->begin, 1);
  EXPECT_EQ(drag->drags, 2);
  EXPECT_EQ(drag->end, 1);
  // Losing the click does not lose the release: the button still gets it, and exactly once.
  EXPECT_EQ(std::count(recorder->log->begin(), recorder->log->end(), "Item:up"), 1);
  // A small wobble stays a click.
  Pointer()->Drag({{200, 140}, {204, 143}});
  StepFrames(4);
  EXPECT_EQ(clicks, 1);
}

// A click handler that tears things down while the dispatcher is sending.
TEST_F(UiEventSystemTest, HandlersMaySwitchTheDispatcherOffOrDestroyTheirObject) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  Button* closer = MakeButton(canvas, "Close", buttonRect, &clicks);
  EventSystem* es = eventSystem;
  // Switches the event system off from inside the click that it is sending. That click must still
  // be counted once.
  closer->onClick().Add([es] { es->SetEnabled(false); });
  TapAt(onButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(es->enabled());
  // Removes the first button before the event system is switched on again, so its handler cannot
  // switch it off during the second half.
  DestroyImmediate(closer->gameObject());
  es->SetEnabled(true);

  int destroyed = 0;
  Button* self = MakeButton(canvas, "SelfDestroy", buttonRect, &destroyed);
  GameObject* go = self->gameObject();
  // The raw pointer `go` cannot tell whether the object still exists. The reference turns false
  // once it has been destroyed.
  const Ref<GameObject> ref(go);
  // The button is destroyed while its own click is being sent, so the code that sends it must not
  // rely on the object after the handler returns.
  self->onClick().Add([go] { DestroyImmediate(go); });
  TapAt(onButton);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(ref);
  // Nothing is left at this place, so the second tap must not reach the old handler.
  TapAt(onButton);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(UiEventSystemTest, ExecuteHierarchyFindsTheNearestHandlerAbove) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  Button* button = MakeButton(canvas, "Button", buttonRect, &clicks);
  // The label is placed relative to the button and covers x 110 to 160 and y 110 to 130, so the
  // tap at (120, 120) hits it first.
  Image* label = MakeImage(button, "Label", {10, 10, 50, 20});
  EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(label->gameObject()), button->gameObject());
  TapAt({120, 120});  // on the label: the click goes up to the button
  EXPECT_EQ(clicks, 1);
  // A disabled button no longer counts as a handler. The search goes on upwards, finds no other
  // one and returns null.
  button->SetEnabled(false);
  EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(label->gameObject()), nullptr);
}

}  // namespace
}  // namespace uitest
