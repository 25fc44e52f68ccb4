// The screen manager: registration, the main flow, popup overlays on pooled
// flows, the current screen and location, and the back key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ScreenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/gui/GuiSystem.h"
#include "engine/gui/RecordingGuiBackend.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "foundation/singletons/Facades.h"
#include "shell/input/BGUIInputBlocker.h"
#include "shell/input/BackButtonHandler.h"
#include "shell/screens/ScreenFacade.h"

using namespace screentest;
using ::testing::ElementsAre;

namespace {

// Checks the screen manager, which registers screens, shows them on a main flow and lends flows
// from a small pool to popup overlays. The fixture places the manager over a screen named Main and
// shows it, so each test begins with the main flow in use. Further screens are registered with a
// depth, which orders them among their siblings and decides which shown screen is current. Tests
// then show, end or destroy overlays and check that the flow comes back and that Main is current
// again. The back key, canvas points and the debug view are covered as well.
class ScreenFacadeTest : public ScreenTest {
 protected:
  ScreenFacade* facade = nullptr;
  RecordingScreen* main = nullptr;

  void SetUp() override {
    ScreenTest::SetUp();
    engine::GameObject* go = engine::GameObject::Create("Screens");
    facade = go->AddComponent<ScreenFacade>();
    main = MakeScreen("Main", go->transform());
    StepFrame();  // the facade registers the screens under it at its first frame
    // Finding the screen by name works only after the registration in the frame above.
    facade->ShowScreen("Main", false, true);
  }

  // Overlays share the type OtherScreen, so the second one in a test logs the error about one
  // singleton per type but is still registered under its name. Tests that count errors have to
  // allow for this.
  RecordingScreen* Overlay(const std::string& name, int depth) {
    auto* s = MakeScreen<OtherScreen>(name, facade->transform());
    s->SetDepth(depth);
    facade->RegisterScreen(s);
    return s;
  }
};

TEST_F(ScreenFacadeTest, ThreeOverlaysShowAtOnceAndAFourthWaitsForAFreeFlow) {
  EXPECT_EQ(Facades<ScreenFacade>::Instance(), facade);
  RecordingScreen* o[4] = {Overlay("O1", 10), Overlay("O2", 11), Overlay("O3", 12), Overlay("O4", 13)};
  int ended = 0;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(facade->ShowPopupOverlay(o[i], {}, [&] { ++ended; }));
  // The three pooled flows are all lent out. The call returns false and queues nothing: O4 appears
  // later only because it is asked for again once O2 has given its flow back.
  EXPECT_FALSE(facade->ShowPopupOverlay(o[3]));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "ScreenFacade: ShowPopupOverlay: Failed to create new flow"));
  EXPECT_FALSE(o[3]->_pIsShowing());

  // No flow is free at this point either, yet the warning names the real cause, that O1 is already
  // showing.
  EXPECT_FALSE(facade->ShowPopupOverlay(o[0]));
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "ScreenFacade: ShowPopupOverlay: Screen already showing: O1"));

  // O2 has no tweener, so its exit completes inside the call and its flow is free again when the
  // call returns.
  o[1]->EndFlow();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(facade->ShowPopupOverlay(o[3]));
  EXPECT_TRUE(o[3]->_pIsShowing());
  EXPECT_EQ(facade->_pCurrentScreen(), o[3]);
}

TEST_F(ScreenFacadeTest, TheDeepestNonLayerScreenIsCurrentAndTheLocationJoinsTheFlows) {
  EXPECT_EQ(facade->_pCurrentScreen(), main);
  EXPECT_EQ(facade->_pCurrentLocation(), "Main");
  RecordingScreen* popup = Overlay("Popup", 10);
  RecordingScreen* layer = Overlay("Hud", 20);
  layer->SetIsLayer(true);
  int currentChanges = 0;
  ScreenFacade::_pOnCurrentScreenChanged().Add([&] { ++currentChanges; });

  facade->ShowPopupOverlay(popup, {}, [&] {
    // The flow's end transition has completed: the main screen is current
    // again while the popup's flow is still in use.
    EXPECT_EQ(facade->_pCurrentScreen(), main);
    // The three are the flows of Main, Popup and Hud. The popup's flow is handed back only after
    // this callback, which is why two are counted once EndFlow has returned.
    EXPECT_EQ(facade->_pActiveScreenFlows().size(), 3u);
  });
  EXPECT_EQ(facade->_pCurrentScreen(), popup);
  EXPECT_EQ(facade->_pCurrentLocation(), "Main.Popup");
  EXPECT_EQ(facade->_pPreviousLocation(), "Main");
  facade->ShowPopupOverlay(layer);
  EXPECT_EQ(facade->_pCurrentScreen(), popup);  // a layer is never current
  EXPECT_EQ(facade->_pCurrentLocation(), "Main.Popup.Hud");
  EXPECT_TRUE(facade->IsScreenOnTop(layer));
  // Hud has the same type and a greater depth, but a layer is passed over in this search too.
  EXPECT_EQ(facade->FindActiveScreenOfType<OtherScreen>(), popup);

  popup->EndFlow();
  EXPECT_EQ(facade->_pCurrentScreen(), main);
  EXPECT_EQ(facade->_pActiveScreenFlows().size(), 2u);
  // The changes are Main to Popup and Popup back to Main; showing and keeping the layer counts for
  // nothing.
  EXPECT_EQ(currentChanges, 2);

  facade->ShowNoScreen(false, true);  // the main flow shows nothing now: it sorts last
  EXPECT_EQ(facade->_pCurrentLocation(), "Hud");
  // Only a layer is still showing. It gives the location a name but cannot be the current screen,
  // so callers must expect null here.
  EXPECT_EQ(facade->_pCurrentScreen(), nullptr);
}

TEST_F(ScreenFacadeTest, EscapeReachesTheTopOverlayOnlyAndCanBeSwitchedOff) {
  // The manager does not read the key itself: this handler turns the press into the event that the
  // manager passes on.
  engine::GameObject::Create("Back")->AddComponent<BackButtonHandler>();
  auto input = engine::SimulatedInput::Install();
  RecordingScreen* gameOver = Overlay("GameOver", 10);
  gameOver->handlesBack = true;
  facade->ShowPopupOverlay(gameOver);
  TakeLog();

  input->KeyPress(engine::EKeyCode::ESCAPE);
  // Several frames follow a single press, so a key counted again in a later frame would show up as
  // a second log entry.
  StepFrames(3);
  EXPECT_THAT(TakeLog(), ElementsAre("GameOver.Back"));

  gameOver->EndFlow();
  TakeLog();
  input->KeyPress(engine::EKeyCode::ESCAPE);
  StepFrames(3);
  EXPECT_THAT(TakeLog(), ElementsAre("Main.Back"));

  // The second handler must stay passive. If it raised the event as well, one press would reach
  // Main twice.
  engine::GameObject::Create("Back2")->AddComponent<BackButtonHandler>();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[BackButtonHandler] Instance already exists"));
  input->KeyPress(engine::EKeyCode::ESCAPE);
  StepFrames(3);
  EXPECT_THAT(TakeLog(), ElementsAre("Main.Back"));  // one handler: one press
}

// An overlay destroyed while its flow is in use: the flow ends and goes back
// to the pool, no transition is left running, and the main screen is current.
class DestroyedOverlayTest : public ScreenFacadeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyedOverlayTest, EndsItsFlowAndGivesItBack) {
  const bool whileAnimatingIn = GetParam();
  RecordingScreen* overlay = Overlay("Popup", 10);
  // The tweener holds the overlay in its tween in, so that it can be destroyed in the middle of a
  // transition.
  FakeTweener* tweener = AddTweener(overlay);
  // The free count is taken before the show, so the checks below compare with it and do not depend
  // on the pool's size.
  const int freeFlows = facade->_pFreeScreenFlowCount();
  int ended = 0;
  ASSERT_TRUE(facade->ShowPopupOverlay(overlay, {}, [&] { ++ended; }));
  StepFrame();
  ASSERT_TRUE(tweener->tweeningIn);
  // For the case of a fully shown overlay, the tween is ended and frames are run until the
  // transition is over; the other case goes on with it still running.
  if (!whileAnimatingIn) {
    tweener->tweeningIn = false;
    StepFrames(2);
    ASSERT_EQ(facade->_pCurrentScreen(), overlay);
  }
  EXPECT_EQ(facade->_pIsAnyScreenTweening(), whileAnimatingIn);
  EXPECT_EQ(facade->_pFreeScreenFlowCount(), freeFlows - 1);

  // Destroy is deferred, unlike DestroyImmediate, so frames have to run before the object is gone
  // and the manager has cleaned up after it.
  engine::Destroy(overlay->gameObject());
  StepFrames(2);
  EXPECT_FALSE(facade->_pIsAnyScreenTweening());
  EXPECT_EQ(facade->_pFreeScreenFlowCount(), freeFlows);
  EXPECT_EQ(facade->_pActiveScreenFlows().size(), 1u);
  // The end callback runs exactly once, although the screen that would normally finish its exit no
  // longer exists.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(facade->_pCurrentScreen(), main);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "ScreenFacade: a popup overlay was destroyed"));

  // The flow given back serves the next overlay.
  RecordingScreen* next = Overlay("Next", 11);
  EXPECT_TRUE(facade->ShowPopupOverlay(next));
  StepFrame();
  EXPECT_EQ(facade->_pCurrentScreen(), next);
}

// Runs the test once for each moment of destruction. The function turns the bool into a readable
// suffix for the test's name.
INSTANTIATE_TEST_SUITE_P(ScreenFacade, DestroyedOverlayTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WhileAnimatingIn" : "WhileShown";
                         });

TEST_F(ScreenFacadeTest, ShowingByNameIgnoresAnEmptyNameAndLogsAnUnknownOne) {
  // Drops the set-up's entries, so that the check for an empty log speaks only of the call with
  // the empty name.
  log().Clear();
  EXPECT_FALSE(facade->ShowScreen("", false, true));
  EXPECT_TRUE(log().Entries().empty());
  EXPECT_FALSE(facade->ShowScreen("Nowhere", false, true));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "ScreenFacade: Failed to find screen: Nowhere"));
  EXPECT_EQ(facade->_pCurrentScreen(), main);
}

TEST_F(ScreenFacadeTest, ShowScreenReportsFalseWhenTheMainFlowRefusesTheScreen) {
  // A screen shown on an overlay's flow cannot also show on the main flow.
  RecordingScreen* popup = Overlay("Popup", 10);
  ASSERT_TRUE(facade->ShowPopupOverlay(popup));
  // A refused show must not run its callback; the caller learns of the refusal from the result
  // alone.
  int called = 0;
  EXPECT_FALSE(facade->ShowScreen(popup, false, true, [&] { ++called; }));
  EXPECT_FALSE(facade->ShowScreen("Popup", false, true, [&] { ++called; }));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "already has a different screen flow set"));
  EXPECT_EQ(called, 0);
  EXPECT_EQ(facade->_pMainScreenFlow()->_pCurrentScreen(), main);
  // The refusal has to come before the main flow starts a transition, or the flow would wait for a
  // screen that never arrives.
  EXPECT_FALSE(facade->_pMainScreenFlow()->_pIsTransitioning());
}

TEST_F(ScreenFacadeTest, ALoadedCopyKeepsTheTemplateNameStartsInactiveAndJoinsOneBatch) {
  engine::GameObject* templateObject = engine::GameObject::Create("Shop");
  auto* screenTemplate = templateObject->AddComponent<OtherScreen>();
  screenTemplate->log = hooks;
  // The template is a live, active screen that logs its own hooks; what it has logged so far is
  // discarded.
  TakeLog();

  // Between begin and end, a screen can be found by name at once, but the news of it is held back.
  // Each screen is then told once for the whole batch and not once per added screen.
  facade->BeginRegisteringScreens();
  ScreenBase* copy = facade->LoadScreenPrefab(screenTemplate);
  ASSERT_NE(copy, nullptr);
  // The copy needs its log before the batch closes, or its notification would go unrecorded.
  static_cast<RecordingScreen*>(copy)->log = hooks;
  EXPECT_EQ(copy->gameObject()->GetName(), "Shop");
  EXPECT_FALSE(copy->gameObject()->activeSelf());
  EXPECT_TRUE(templateObject->activeSelf());
  EXPECT_EQ(copy->transform()->parent(), facade->transform());
  EXPECT_EQ(facade->FindScreen("Shop"), copy);
  EXPECT_TRUE(TakeLog().empty());  // the batch is still open
  facade->EndRegisteringScreens();
  const std::vector<std::string> calls = TakeLog();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Shop.OnNewScreensRegistered"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Main.OnNewScreensRegistered"), 1);

  EXPECT_EQ(facade->LoadScreenPrefab(nullptr), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenFacade] LoadScreenPrefab: Null screen template"));
}

TEST_F(ScreenFacadeTest, OneScreenPerTypeAndASecondManagerTakesTheRegistry) {
  RecordingScreen* first = Overlay("First", 1);
  RecordingScreen* second = Overlay("Second", 2);
  // The one error comes from Second; First took the free place of its type without complaint.
  EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log().Contains(engine::LogType::Error,
                             "[ScreenFacade] Different screentest::OtherScreen singleton already registered!"));
  // The first screen of a type keeps the typed lookup, and the later one can be reached only by
  // name. Managers follow the opposite rule below, where the newcomer replaces the old one.
  EXPECT_EQ(facade->GetScreenInstance<OtherScreen>(), first);
  EXPECT_EQ(facade->FindScreen("Second"), second);  // still registered and showable by name

  auto* later = engine::GameObject::Create("Later")->AddComponent<ScreenFacade>();
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "Overwritten pre-existing singleton reference for ScreenFacade"));
  EXPECT_EQ(Facades<ScreenFacade>::Instance(), later);
  // Destroyed immediately, so that the manager is already gone when the events are raised in the
  // next lines.
  engine::DestroyImmediate(later->gameObject());
  // The destroyed manager left the back-key and depth events: raising them is safe.
  bool handled = false;
  BackButtonHandler::_pOnDeviceBackButtonPressed().Raise(handled);
  first->SetDepth(10);  // re-orders the siblings: Main 0, Second 2, First 10
  EXPECT_EQ(second->transform()->GetSiblingIndex(), 1);
  EXPECT_EQ(first->transform()->GetSiblingIndex(), 2);
}

}  // namespace

namespace {

TEST_F(ScreenFacadeTest, ScreenPointsMeetTheCanvasPlaneThroughTheUiCamera) {
  // Starts away from zero to show that a failed call still overwrites the point, with zero.
  engine::Vector3 point{1, 1, 1};
  EXPECT_FALSE(facade->ScreenToCanvasWorldPoint({10, 10}, point));  // no canvas, no camera
  EXPECT_EQ(point, engine::Vector3(0, 0, 0));

  auto* camera = engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
  engine::GameObject* canvasObject = engine::GameObject::Create("MainCanvas");
  engine::ui::RectTransform::Ensure(canvasObject);
  auto* canvas = canvasObject->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::ERenderMode::SCREEN_SPACE_CAMERA);
  canvas->SetWorldCamera(camera);
  const engine::TypeInfo& type = ScreenFacade::StaticType();
  // The canvas is assigned first and the camera only after another failed call, which proves that
  // each of the two is required.
  ASSERT_TRUE(type.FindField("_bguiMainCanvas")->Set(facade, engine::Value(engine::Ref<engine::ui::Canvas>(canvas))));
  EXPECT_FALSE(facade->ScreenToCanvasWorldPoint({10, 10}, point));  // still no camera
  ASSERT_TRUE(type.FindField("_bguiUICamera")->Set(facade, engine::Value(engine::Ref<engine::Camera>(camera))));
  StepFrame();
  EXPECT_EQ(facade->_pMainUICamera(), camera);
  ASSERT_TRUE(facade->ScreenToCanvasWorldPoint({640, 360}, point));
  // The canvas lies its plane distance in front of the camera.
  EXPECT_NEAR(point.z, canvas->planeDistance(), 1e-3);
}

}  // namespace

namespace {

// Runs a function in the immediate-mode GUI's pass.
class DebugViewProbe : public engine::Behaviour, public engine::gui::IGuiHandler {
 public:
  // Empty until the test assigns it, in which case the pass draws nothing.
  std::function<void()> draw;
  // Immediate-mode drawing belongs inside the GUI pass, so the debug view is called from here and
  // not from the test body.
  void OnGUI() override {
    if (draw) draw();
  }
};

TEST_F(ScreenFacadeTest, TheDebugViewShowsOneColumnPerFlowWithItsScreenAndHistory) {
  auto backend = std::make_unique<engine::gui::RecordingGuiBackend>();
  // The plain pointer is taken before ownership moves to the GUI system, since the unique pointer
  // is null afterwards. It is good only while that system keeps this backend.
  engine::gui::RecordingGuiBackend* recorder = backend.get();
  engine::gui::GuiSystem::SetBackend(std::move(backend));
  RecordingScreen* second = MakeScreen("Second", facade->transform());
  RecordingScreen* popup = Overlay("Popup", 10);
  // The manager collected the screens under it during the fixture's first frame, so one created
  // later has to be registered by hand.
  facade->RegisterScreen(second);
  facade->ShowScreen(second, false, true);  // Main goes to the history
  facade->ShowPopupOverlay(popup);
  engine::GameObject::Create("Probe")->AddComponent<DebugViewProbe>()->draw = [&] { facade->DebugRender(); };
  // The frame runs the GUI pass, and the recorder keeps the calls to be looked up by their text.
  StepFrame();
  using engine::gui::EGuiCall;
  const auto* current = recorder->FindFirst(EGuiCall::BOX, "Second");
  const auto* history = recorder->FindFirst(EGuiCall::BOX, "Main");
  const auto* overlay = recorder->FindFirst(EGuiCall::BOX, "Popup");
  ASSERT_NE(current, nullptr);
  ASSERT_NE(history, nullptr);
  ASSERT_NE(overlay, nullptr);
  // Column 1 at x 25 (the main flow), column 2 at x 205; rows at fixed
  // heights: the current screen one line down, the history from three lines.
  EXPECT_EQ(current->rect, (engine::Rect{25, 25, 180, 25}));
  // Lines are 25 high, so the history begins at 3 x 25 = 75. Columns are 180 wide, so the second
  // begins at 25 + 180 = 205.
  EXPECT_EQ(history->rect, (engine::Rect{25, 75, 180, 25}));
  EXPECT_EQ(overlay->rect, (engine::Rect{205, 25, 180, 25}));
}

}  // namespace
