#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "shell/screens/ScreenTransition.h"

namespace engine::gui {
struct GuiStyle;
}
class ScreenBase;

// One navigation stack of screens: the screen shown now, a history of
// earlier screens (the most recent last) and the one transition that carries
// out every change. The current screen is empty from the start of a
// transition until its end.
class ScreenFlow {
 public:
  static constexpr const char* LOG_TAG = "[ScreenFlow] ";
  using DCallback = std::function<void()>;

  ScreenFlow();
  ~ScreenFlow();
  ScreenFlow(const ScreenFlow&) = delete;
  ScreenFlow& operator=(const ScreenFlow&) = delete;

  // Clears the end subscribers, the current screen, the history and the transition.
  void Reset();
  // False when the screen is refused (logged): null, or shown on another flow.
  bool ShowScreen(ScreenBase* nextScreen, bool doClearHistory, bool doAddCurrentScreenToHistory,
                  DCallback onComplete = {});
  void ShowPreviousScreen(DCallback onComplete = {});
  void ShowNoScreen(bool doClearHistory, bool doAddCurrentScreenToHistory, DCallback onComplete = {});
  // Shows nothing, keeping the current screen as the last history entry;
  // raises _pOnEnd, then calls onComplete.
  void End(DCallback onComplete = {});
  void DebugRender(int leftX, int topY, int columnWidth, int lineHeight, const engine::gui::GuiStyle* guiStyle);

  // Raised at the end of every transition, after the current screen was set.
  engine::Event<>& _pOnScreenChanged() { return _onScreenChanged; }
  engine::Event<>& _pOnEnd() { return _onEnd; }
  // The current screen, or while a transition runs the transition's.
  ScreenBase* _pCurrentScreen() const;
  bool _pIsTransitioning() const { return _screenTransition._pCurrentStage() != ScreenTransition::EStage::NULL_; }
  bool _pIsTransitioningIn() const { return _screenTransition._pCurrentStage() == ScreenTransition::EStage::IN; }
  bool _pIsTransitioningOut() const { return _screenTransition._pCurrentStage() == ScreenTransition::EStage::OUT; }
  ScreenTransition& _pTransitionManager() { return _screenTransition; }
  const ScreenTransition& _pTransitionManager() const { return _screenTransition; }
  const std::vector<engine::Ref<ScreenBase>>& _pHistory() const { return _screenHistory; }
  // The screen it shows, or every screen its transition moves, was destroyed.
  bool _pHasLostItsScreen() const;

 private:
  void DoScreenTransition(bool doClearHistory, bool doAddCurrScreenToHistory, ScreenBase* nextScreen,
                          ScreenTransition::EOrder transitionOrder, DCallback onComplete);

  engine::Ref<ScreenBase> _currentScreen;
  std::vector<engine::Ref<ScreenBase>> _screenHistory;
  ScreenTransition _screenTransition;
  engine::Event<> _onScreenChanged;
  engine::Event<> _onEnd;
  std::shared_ptr<ScreenFlow*> _self;
};
