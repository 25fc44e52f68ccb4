#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {
class Canvas;
class CanvasGroup;
class RectTransform;
}  // namespace engine::ui
namespace VeltoEngine {
class JobCounter;
}

class IScreenTweener;
class ScreenFlow;
class ScreenFacade;
class ScreenTransition;

// The base of every screen: a component on its own UI canvas that a
// navigation flow shows and exits, usually as one side of a two-stage
// transition. The screen carries out a show or an exit, runs its animators
// and reports two completions back: hard (every automatic animator has
// finished) and soft (every blocking one has; reported early only in the
// stage that comes first in the transition's order). It can carry layers,
// screens shown and exited together with it, and passes the back key on to
// its hooks. A screen without animators completes inside the request.
class ScreenBase : public engine::Behaviour {
  ENGINE_TYPE(ScreenBase, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[ScreenBase] ";

  enum class ScreenTweenType { Idle = 0, TweenIn = 1, TweenOut = 2 };
  using DCallback = std::function<void()>;
  using DScreenAction = std::function<void(ScreenBase*)>;
  using DAsyncScreenAction = std::function<void(ScreenBase*, DCallback done)>;
  using DScreenPredicate = std::function<bool(ScreenBase*)>;

  // Public events.
  engine::Event<>& _pOnShowScreen() { return _onShowScreen; }
  engine::Event<>& _pOnShowComplete() { return _onShowComplete; }
  engine::Event<>& _pOnExitScreen() { return _onExitScreen; }
  engine::Event<>& _pOnExitComplete() { return _onExitComplete; }
  engine::Event<bool>& _pOnLayoutChanged() { return _onLayoutChanged; }
  // Raised with the screen whose depth changed; the screen manager listens.
  static engine::Event<ScreenBase*>& _pOnScreenDepthChanged();

  bool _pIsShowing() const { return _isShowing; }
  bool _pIsVisible() const { return _isVisible; }
  ScreenTweenType _pCurrentTweenType() const { return _tweenType; }
  bool _pIsTweening() const { return _tweenType != ScreenTweenType::Idle; }
  bool _pIsShowPreviousScreenWhileTweeningIn() const { return _isShowPreviousScreenWhileTweeningIn; }
  engine::ui::Canvas* _pCanvas() const;
  int _pDepth() const { return _bguiScreenDepth; }
  const std::string& _pScreenName() const;
  bool _pIsLayer() const { return _isLayer; }
  ScreenFlow* _pScreenFlow() const { return _screenFlow; }
  // The layer list, or nullptr before the first AddLayer.
  const std::vector<engine::Ref<ScreenBase>>* _pLayers() const { return _layers.get(); }
  bool _pIsUseSecondaryRootCanvas() const { return _isUseSecondaryRootCanvas; }
  engine::ui::RectTransform* _pScreenSafeRect() const;
  // "name (Type)", for messages.
  std::string ToString() const;

  // Shows on a flow; onComplete joins the hard show callbacks.
  void ShowScreen(ScreenFlow* screenFlow, bool isScreenTransition, DCallback onComplete);
  // Exits; onComplete joins the hard exit callbacks.
  void ExitScreen(bool isScreenTransition, bool isForceExitImmediate, DCallback onComplete);
  // Abandons a show in progress: its pending show callbacks never run and
  // the screen exits at once.
  void CancelShowScreen();
  void EndTweenIn();
  void EndTweenOut();

  void AddLayer(ScreenBase* layer);
  void RemoveLayer(ScreenBase* layer);
  void RemoveAllLayers();
  void SetLayers(const std::vector<ScreenBase*>& layers);
  void ForEachLayer(bool includeSelf, const DScreenAction& action, const DScreenPredicate& layerMatch = {});
  // Runs an asynchronous action on this screen and its layers; the counter
  // while some are still running, else nullptr (onComplete has then run).
  std::shared_ptr<VeltoEngine::JobCounter> ForEachLayerAsync(bool includeSelf, const DAsyncScreenAction& asyncAction,
                                                             DCallback onComplete,
                                                             const DScreenPredicate& layerMatch = {});
  ScreenBase* FindLayer(bool includeSelf, const DScreenPredicate& pred = {});

  // Navigation on the flow that last showed this screen.
  void Navigate(ScreenBase* nextScreen, bool doClearHistory, bool doAddCurrentScreenToHistory,
                DCallback onComplete = {});
  void NavigateBack(DCallback onComplete = {});
  void EndFlow(DCallback onComplete = {});
  // Forwards to the screen manager; false when the overlay was refused.
  bool ShowPopupOverlay(ScreenBase* popupOverlay, DCallback onShowComplete = {}, DCallback onPopupOverlayEnd = {});

  // The back key reached this screen: its own hook, then the hooks of its
  // showing layers, until one handles it.
  void NotifyDeviceBackButtonPressed(bool& isHandled);
  // Runs the registration hook (the manager calls the hook itself).
  void RegisterScreen() { OnRegisterScreen(); }

  // A registration batch of the screen manager has ended.
  virtual void OnNewScreensRegistered() {}

  // The colour at a progress through colours spread evenly over 0..1,
  // blending back to the first colour in the last segment.
  static engine::Color GetColourFromArray(const std::vector<engine::Color>& colours, float decimalProgress);
  // "screenInGame2" gives "Screen In Game 2".
  static std::string formatCamelCaseForDebug(std::string_view camelCase);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  // Hooks, in slot order after the creation hook (Awake) above.
  virtual void OnRegisterScreen() {}
  virtual void OnInitialise() {}
  virtual void OnShowScreen();
  virtual void OnExitScreen();
  virtual void OnScreenShowComplete();
  virtual void OnScreenSoftShowComplete() {}
  virtual void OnScreenExitComplete();
  virtual void OnScreenSoftExitComplete() {}
  virtual void OnDeviceBackButtonPressed(bool& /*isHandled*/) {}

  void _pDepth(int depth);
  float _pAlpha() const;
  void _pAlpha(float alpha);
  void NotifyLayoutChanged(bool hasContentChanged) { _onLayoutChanged.Raise(hasContentChanged); }
  std::string Localise(const std::string& key);

  // Editor-set fields.
  engine::Ref<engine::ui::Canvas> _canvas;
  int _bguiScreenDepth = 0;
  bool _isLayer = false;
  bool _isUseSecondaryRootCanvas = false;
  bool _isShowPreviousScreenWhileTweeningIn = false;
  engine::Ref<engine::ui::RectTransform> _screenSafeRect;

 private:
  friend class ScreenFacade;
  friend class ScreenTransition;

  struct TweenerEntry {
    engine::ObjectHandle owner;
    IScreenTweener* tweener;
  };
  // The present tweeners, in collection order.
  std::vector<IScreenTweener*> PresentTweeners() const;
  void CollectTweeners();
  void HoldTransitionFirstStage(std::vector<DCallback>& softCallbacks);
  void SoftShowCheck();
  void SoftExitCheck();
  void RefreshSafeArea();
  // The flow is going away: forget it.
  void DetachFlow(const ScreenFlow* flow);

  engine::Event<> _onShowScreen;
  engine::Event<> _onShowComplete;
  engine::Event<> _onExitScreen;
  engine::Event<> _onExitComplete;
  engine::Event<bool> _onLayoutChanged;

  std::vector<DCallback> _onNextHardShowComplete;
  std::vector<DCallback> _onNextSoftShowComplete;
  std::vector<DCallback> _onNextHardExitComplete;
  std::vector<DCallback> _onNextSoftExitComplete;

  std::vector<TweenerEntry> _tweeners;
  bool _isVisible = false;
  bool _isShowing = false;
  bool _initialised = false;
  engine::Ref<engine::ui::CanvasGroup> _panel;
  ScreenFlow* _screenFlow = nullptr;
  ScreenFlow* _screenFlowForNavigateEndFlow = nullptr;
  std::unique_ptr<std::vector<engine::Ref<ScreenBase>>> _layers;
  engine::Rect _lastSafeArea{0, 0, 0, 0};
  ScreenTweenType _tweenType = ScreenTweenType::Idle;
};

const char* ScreenTweenTypeName(ScreenBase::ScreenTweenType type);
