/*
 * Moves one flow from screen to screen by handing each change to a single ScreenTransition and
 * recording the outcome when that transition completes. The public calls settle history and order,
 * then meet in DoScreenTransition, which redirects a running transition, abandons it or starts a
 * fresh one. The completion callback is what fills the current screen again, so it stays empty in
 * between and queries go to the transition instead. Callbacks hold a weak copy of _self, so one
 * that fires after the flow is destroyed skips the flow.
 */
#include "shell/screens/ScreenFlow.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/gui/Gui.h"
#include "shell/screens/ScreenBase.h"

ScreenFlow::ScreenFlow() : _screenTransition(this), _self(std::make_shared<ScreenFlow*>(this)) { Reset(); }

ScreenFlow::~ScreenFlow() = default;

// Drops references without asking a screen to exit. Resetting the transition also makes
// completions still on their way from its screens count as stale. Subscribers of _onScreenChanged
// are kept.
void ScreenFlow::Reset() {
  _onEnd.Clear();
  _currentScreen.Reset();
  _screenHistory.clear();
  _screenTransition.Reset();
}

ScreenBase* ScreenFlow::_pCurrentScreen() const {
  if (_pIsTransitioning()) return _screenTransition._pCurrentScreen();
  return _currentScreen.Get();
}

bool ScreenFlow::_pHasLostItsScreen() const {
  if (_pIsTransitioning()) return _screenTransition._pHasLostItsScreens();
  // The reference tests false both when it was never set and when its screen was destroyed; the
  // handle that is still set tells the two apart.
  return !_currentScreen && _currentScreen.Handle().IsSet();
}

bool ScreenFlow::ShowScreen(ScreenBase* nextScreen, bool doClearHistory, bool doAddCurrentScreenToHistory,
                            DCallback onComplete) {
  if (!engine::IsPresent(nextScreen)) {
    engine::Log::Error("[ScreenFlow] Null nextScreen");
    return false;
  }
  // Refused before the transition starts: the screen would refuse the show
  // and leave the transition waiting for it for ever.
  if (nextScreen->_pScreenFlow() && nextScreen->_pScreenFlow() != this) {
    engine::Log::Error("ShowScreen: '" + nextScreen->_pScreenName() +
                       "' already has a different screen flow set, ie already shown in a different flow!");
    return false;
  }
  // Going forward, the arriving screen decides the order; ShowPreviousScreen asks the leaving
  // screen instead, so one screen's setting governs both its arrival and its return.
  const ScreenTransition::EOrder order = nextScreen->_pIsShowPreviousScreenWhileTweeningIn()
                                             ? ScreenTransition::EOrder::IN_OUT
                                             : ScreenTransition::EOrder::OUT_IN;
  DoScreenTransition(doClearHistory, doAddCurrentScreenToHistory && !doClearHistory, nextScreen, order,
                     std::move(onComplete));
  return true;
}

void ScreenFlow::ShowPreviousScreen(DCallback onComplete) {
  // The current screen is empty during a transition, so a call made then completes at once and
  // leaves the history untouched.
  if (!_currentScreen || _screenHistory.empty()) {
    if (onComplete) onComplete();
    return;
  }
  engine::Ref<ScreenBase> previous = _screenHistory.back();
  _screenHistory.pop_back();
  if (!previous) {
    engine::Log::Error("[ScreenFlow] Null prevScreen");
    return;
  }
  const ScreenTransition::EOrder order = _currentScreen->_pIsShowPreviousScreenWhileTweeningIn()
                                             ? ScreenTransition::EOrder::IN_OUT
                                             : ScreenTransition::EOrder::OUT_IN;
  // The leaving screen is not added to the history, so going back shortens the stack by one.
  DoScreenTransition(false, false, previous.Get(), order, std::move(onComplete));
}

void ScreenFlow::ShowNoScreen(bool doClearHistory, bool doAddCurrentScreenToHistory, DCallback onComplete) {
  DoScreenTransition(doClearHistory, doAddCurrentScreenToHistory && !doClearHistory, nullptr,
                     ScreenTransition::EOrder::OUT_IN, std::move(onComplete));
}

void ScreenFlow::End(DCallback onComplete) {
  std::weak_ptr<ScreenFlow*> weak = _self;
  // The wrapped callback first empties the current screen and raises _onScreenChanged; this one
  // runs after it. A subscriber may have destroyed the flow by then, hence the weak lock.
  DoScreenTransition(false, true, nullptr, ScreenTransition::EOrder::OUT_IN,
                     [weak, onComplete = std::move(onComplete)] {
                       if (auto self = weak.lock()) (*self)->_onEnd.Raise();
                       if (onComplete) onComplete();
                     });
}

void ScreenFlow::DoScreenTransition(bool doClearHistory, bool doAddCurrScreenToHistory, ScreenBase* nextScreen,
                                    ScreenTransition::EOrder transitionOrder, DCallback onComplete) {
  if (doClearHistory) _screenHistory.clear();

  std::weak_ptr<ScreenFlow*> weak = _self;
  engine::Ref<ScreenBase> arriving = nextScreen;
  DCallback wrapped = [weak, arriving, onComplete = std::move(onComplete)] {
    if (auto self = weak.lock()) {
      (*self)->_currentScreen = arriving;
      (*self)->_onScreenChanged.Raise();
    }
    if (onComplete) onComplete();
  };

  if (_pIsTransitioning()) {
    // The old screen is still leaving, so only the target changes. With A current, showing B and
    // then C lets A finish its exit and brings in C; the history keeps the entry made for A, and B
    // is not recorded.
    if (_screenTransition._pCurrentStage() == ScreenTransition::EStage::OUT &&
        _screenTransition._pOrder() == ScreenTransition::EOrder::OUT_IN) {
      _screenTransition.Modify(nextScreen, std::move(wrapped));
      return;
    }
    _screenTransition.Cancel();
  }

  if (!_currentScreen) {
    _screenTransition.Init(this, nextScreen, std::move(wrapped));
    return;
  }
  if (doAddCurrScreenToHistory) _screenHistory.push_back(_currentScreen);
  ScreenBase* leaving = _currentScreen.Get();
  // Must come before Init: with nothing to wait for, Init can complete inside the call and set the
  // current screen, which a later reset would wipe.
  _currentScreen.Reset();
  _screenTransition.Init(leaving, nextScreen, transitionOrder, std::move(wrapped));
}

// With a lineHeight of 20, a settled screen is drawn at y 20, a transition's arriving and leaving
// screens at 10 and 30, and the history from 60 down, newest first.
void ScreenFlow::DebugRender(int leftX, int /*topY*/, int columnWidth, int lineHeight,
                             const engine::gui::GuiStyle* guiStyle) {
  // Rows sit at fixed heights from the top of the screen.
  auto box = [&](float row, const std::string& text) {
    engine::gui::GUI::Box(engine::Rect{static_cast<float>(leftX), row * static_cast<float>(lineHeight),
                                  static_cast<float>(columnWidth), static_cast<float>(lineHeight)},
                     text, guiStyle);
  };
  auto nameOf = [](const ScreenBase* s) { return s ? s->_pScreenName() : std::string(); };
  if (_pIsTransitioning()) {
    box(0.5f, nameOf(_screenTransition._pScreenIn()));
    box(1.5f, nameOf(_screenTransition._pScreenOut()));
  } else {
    box(1.0f, nameOf(_currentScreen.Get()));
  }
  float row = 3.0f;
  for (auto it = _screenHistory.rbegin(); it != _screenHistory.rend(); ++it, row += 1.0f)
    box(row, *it ? (*it)->_pScreenName() : std::string("null"));
}
