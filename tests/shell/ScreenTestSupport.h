/*
 * Lets a test decide when each animation ends and read what the screens did in one sequence.
 * MakeScreen points its screens at the fixture's log, so entries of different screens keep their
 * relative order. AddTweener hangs an animator on a child of the screen; the Begin calls raise its
 * flag, and the test clears the flag and steps a frame to end it.
 */
#pragma once

// Shared set-up for the screen tests: screens that record their hooks into
// one log, animators whose progress the test controls, and a flow fixture.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/RectTransform.h"
#include "shell/screens/IScreenTweener.h"
#include "shell/screens/ScreenBase.h"
#include "shell/screens/ScreenFlow.h"

namespace screentest {

using Log = std::shared_ptr<std::vector<std::string>>;

// Appends "<name>.<hook>" for every hook it sees.
class RecordingScreen : public ScreenBase {
  ENGINE_TYPE(RecordingScreen, ScreenBase)

 public:
  // A log of its own by default, so Add has a vector to write to even on a screen that did not
  // come from MakeScreen.
  Log log = std::make_shared<std::vector<std::string>>();
  bool showingSeenAtShow = false;
  bool handlesBack = false;

  void SetDepth(int depth) { _pDepth(depth); }
  void SetShowPreviousWhileTweeningIn(bool value) { _isShowPreviousScreenWhileTweeningIn = value; }
  void SetIsLayer(bool value) { _isLayer = value; }
  void SetSafeRect(engine::ui::RectTransform* rect) { _screenSafeRect = rect; }

 protected:
  void OnRegisterScreen() override { Add("OnRegisterScreen"); }
  void OnInitialise() override { Add("OnInitialise"); }
  void OnShowScreen() override {
    // Sampled before the base call, so it tells whether the screen already counted as showing when
    // the hook began.
    showingSeenAtShow = _pIsShowing();
    Add("OnShowScreen");
    ScreenBase::OnShowScreen();
  }
  void OnExitScreen() override {
    Add("OnExitScreen");
    ScreenBase::OnExitScreen();
  }
  void OnScreenShowComplete() override {
    Add("OnScreenShowComplete");
    ScreenBase::OnScreenShowComplete();
  }
  void OnScreenSoftShowComplete() override { Add("OnScreenSoftShowComplete"); }
  void OnScreenExitComplete() override {
    Add("OnScreenExitComplete");
    ScreenBase::OnScreenExitComplete();
  }
  void OnScreenSoftExitComplete() override { Add("OnScreenSoftExitComplete"); }
  void OnDeviceBackButtonPressed(bool& isHandled) override {
    Add("Back");
    // Only ever sets the flag, so a value of true that came in is kept.
    if (handlesBack) isHandled = true;
  }

 public:
  void OnNewScreensRegistered() override { Add("OnNewScreensRegistered"); }

 private:
  // Entries are told apart by object name alone, so screens in one test need different names.
  void Add(const std::string& hook) { log->push_back(gameObject()->GetName() + "." + hook); }
};

// A second screen type (the screen manager maps one screen per type).
class OtherScreen : public RecordingScreen {
  ENGINE_TYPE(OtherScreen, RecordingScreen)
};

// An animator that runs until the test finishes it.
class FakeTweener : public engine::Behaviour, public IScreenTweener {
  ENGINE_TYPE(FakeTweener, engine::Behaviour)

 public:
  bool autoIn = true, autoOut = true, blockingIn = true, blockingOut = true;
  bool tweeningIn = false, tweeningOut = false;
  int forceEnds = 0;

  bool _pIsAutoTweenIn() const override { return autoIn; }
  bool _pIsAutoTweenOut() const override { return autoOut; }
  bool _pIsAutoTweenInBlocking() const override { return blockingIn; }
  bool _pIsAutoTweenOutBlocking() const override { return blockingOut; }
  bool _pIsTweeningIn() const override { return tweeningIn; }
  bool _pIsTweeningOut() const override { return tweeningOut; }
  // Only raises the flag; nothing but ForceEndTween or the test lowers it.
  void BeginAutoTweenIn() override { tweeningIn = true; }
  void BeginAutoTweenOut() override { tweeningOut = true; }
  void ForceEndTween() override {
    // Counted so that a forced end can be told from one the test made by clearing a flag.
    ++forceEnds;
    tweeningIn = tweeningOut = false;
  }
};

class ScreenTest : public engine::testing::EngineTest {
 protected:
  Log hooks = std::make_shared<std::vector<std::string>>();

  // An inactive screen object sharing the fixture's log.
  template <typename T = RecordingScreen>
  T* MakeScreen(const std::string& name, engine::Transform* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    go->SetActive(false);
    T* screen = go->AddComponent<T>();
    // Set after AddComponent, so a hook that ran during it would be in the screen's own log, not
    // here.
    screen->log = hooks;
    return screen;
  }

  // An animator on a child object of the screen.
  FakeTweener* AddTweener(ScreenBase* screen, bool blocking = true) {
    engine::GameObject* go = engine::GameObject::Create(screen->gameObject()->GetName() + "Tweener");
    go->transform()->SetParent(screen->transform(), false);
    FakeTweener* t = go->AddComponent<FakeTweener>();
    // Sets both directions alike; a test that needs them to differ changes one field afterwards.
    t->blockingIn = t->blockingOut = blocking;
    return t;
  }

  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    // Swaps the contents and keeps the shared vector, so the screens go on writing to the log the
    // fixture reads. A new vector in `hooks` would leave them on the old one.
    out.swap(*hooks);
    return out;
  }
};

}  // namespace screentest
