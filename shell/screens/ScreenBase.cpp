// Showing and exiting a screen, its animators and its two completions.
#include "shell/screens/ScreenBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "shell/screens/IScreenTweener.h"
#include "shell/screens/ScreenFlow.h"

ENGINE_REGISTER_TYPE(ScreenBase) {
  t.Field("_canvas", &ScreenBase::_canvas);
  t.Field("_bguiScreenDepth", &ScreenBase::_bguiScreenDepth);
  t.Field("_isLayer", &ScreenBase::_isLayer);
  t.Field("_isUseSecondaryRootCanvas", &ScreenBase::_isUseSecondaryRootCanvas);
  t.Field("_isShowPreviousScreenWhileTweeningIn", &ScreenBase::_isShowPreviousScreenWhileTweeningIn);
  t.Field("_screenSafeRect", &ScreenBase::_screenSafeRect);
}
ENGINE_REGISTER_ENUM(ScreenBase::ScreenTweenType, {{"Idle", ScreenBase::ScreenTweenType::Idle},
                                                   {"TweenIn", ScreenBase::ScreenTweenType::TweenIn},
                                                   {"TweenOut", ScreenBase::ScreenTweenType::TweenOut}});

namespace {
engine::Event<ScreenBase*>& DepthChangedEvent() {
  static engine::Event<ScreenBase*> event;
  return event;
}
ENGINE_STATIC_RESET("ScreenBase._pOnScreenDepthChanged", [] { DepthChangedEvent().Clear(); });

// Takes the one-shot list and clears it before running it.
void RunOnce(std::vector<ScreenBase::DCallback>& callbacks) {
  // A callback may show or exit the screen again and so add to the same list. Swapping first keeps
  // the loop's iterators valid and leaves the new entries for the next completion.
  std::vector<ScreenBase::DCallback> taken;
  taken.swap(callbacks);
  for (auto& callback : taken)
    if (callback) callback();
}
}  // namespace

const char* ScreenTweenTypeName(ScreenBase::ScreenTweenType type) {
  switch (type) {
    case ScreenBase::ScreenTweenType::Idle: return "Idle";
    case ScreenBase::ScreenTweenType::TweenIn: return "TweenIn";
    case ScreenBase::ScreenTweenType::TweenOut: return "TweenOut";
  }
  return "?";
}

engine::Event<ScreenBase*>& ScreenBase::_pOnScreenDepthChanged() { return DepthChangedEvent(); }

engine::ui::Canvas* ScreenBase::_pCanvas() const { return _canvas.Get(); }
engine::ui::RectTransform* ScreenBase::_pScreenSafeRect() const { return _screenSafeRect.Get(); }

const std::string& ScreenBase::_pScreenName() const {
  // The name is returned by reference, so the fallback needs storage that outlives the call.
  static const std::string none;
  return gameObject() ? gameObject()->GetName() : none;
}

std::string ScreenBase::ToString() const {
  const engine::TypeInfo* type = GetTypeInfo();
  return _pScreenName() + " (" + (type ? type->name : std::string("ScreenBase")) + ")";
}

void ScreenBase::Awake() {
  // A canvas assigned in the editor keeps its own sorting order here; only one found on the object
  // takes the screen's depth.
  if (!_canvas) {
    _canvas = GetComponent<engine::ui::Canvas>();
    if (_canvas) _canvas->SetSortingOrder(_bguiScreenDepth);
  }
  _panel = GetComponent<engine::ui::CanvasGroup>();
}

void ScreenBase::OnDestroy() {
  // A destroyed screen releases its holds on a transition's first stage, so
  // that the transition goes on without it.
  RunOnce(_onNextSoftShowComplete);
  RunOnce(_onNextSoftExitComplete);
}

void ScreenBase::_pDepth(int depth) {
  // Listeners hear only real changes, and the canvas already has its new order when they do.
  if (depth == _bguiScreenDepth) return;
  _bguiScreenDepth = depth;
  if (_canvas) _canvas->SetSortingOrder(depth);
  _pOnScreenDepthChanged().Raise(this);
}

float ScreenBase::_pAlpha() const { return _panel ? _panel->alpha() : 1.0f; }

void ScreenBase::_pAlpha(float alpha) {
  if (_panel) _panel->SetAlpha(alpha);
}

std::string ScreenBase::Localise(const std::string& key) {
  engine::Log::Error("[ScreenBase] Localisation not supported!");
  return key;
}

// The raw tweener pointer is used only while its owner's handle reports the object alive, since an
// animator can be destroyed after collection.
std::vector<IScreenTweener*> ScreenBase::PresentTweeners() const {
  std::vector<IScreenTweener*> out;
  out.reserve(_tweeners.size());
  for (const TweenerEntry& e : _tweeners)
    if (e.owner.IsAlive()) out.push_back(e.tweener);
  return out;
}

// ShowScreen calls this once, before the first show; an animator added to the hierarchy afterwards
// is not in the list.
void ScreenBase::CollectTweeners() {
  _tweeners.clear();
  if (!gameObject()) return;
  for (IScreenTweener* t : gameObject()->GetComponentsInChildren<IScreenTweener>(true)) {
    auto* owner = dynamic_cast<engine::Object*>(t);
    _tweeners.push_back({engine::ObjectHandle::Of(owner), t});
  }
}

// The callback returned by HoldSecondStage is kept in a soft list, and running that list releases
// the hold. The caller has to check _screenFlow for null first.
void ScreenBase::HoldTransitionFirstStage(std::vector<DCallback>& softCallbacks) {
  ScreenTransition& transition = _screenFlow->_pTransitionManager();
  if (!transition._pIsInFirstStage()) return;
  softCallbacks.push_back(transition.HoldSecondStage());
}

void ScreenBase::ShowScreen(ScreenFlow* screenFlow, bool isScreenTransition, DCallback onComplete) {
  if (!_initialised) {
    CollectTweeners();
    // Set before the hook, so that a show requested from inside OnInitialise does not initialise
    // again.
    _initialised = true;
    OnInitialise();
  }
  // A screen stays bound to one flow until OnScreenExitComplete clears the pointer. A refused show
  // returns before onComplete is stored, so that callback never runs.
  if (_screenFlow && _screenFlow != screenFlow) {
    engine::Log::Error("ShowScreen: '" + _pScreenName() +
                       "' already has a different screen flow set, ie already shown in a different flow!");
    return;
  }
  _screenFlow = screenFlow;
  // This second pointer survives the exit, which clears only _screenFlow, so navigation can still
  // reach the flow that last showed the screen.
  _screenFlowForNavigateEndFlow = screenFlow;
  if (gameObject()) gameObject()->SetActive(true);
  _isVisible = true;

  // Read before _isShowing is set: a repeated show runs the show hook again but completes at once,
  // without restarting the animators.
  const bool wasShowing = _isShowing;
  OnShowScreen();
  _isShowing = true;

  // Callback and hold are queued before any animator begins, because without animators
  // OnScreenShowComplete runs inside this call and has to find them.
  if (onComplete) _onNextHardShowComplete.push_back(std::move(onComplete));
  if (_screenFlow && isScreenTransition) HoldTransitionFirstStage(_onNextSoftShowComplete);

  if (wasShowing) {
    OnScreenShowComplete();
    return;
  }
  bool began = false;
  for (IScreenTweener* t : PresentTweeners()) {
    if (!t->_pIsAutoTweenIn()) continue;
    t->BeginAutoTweenIn();
    began = true;
  }
  if (began) _tweenType = ScreenTweenType::TweenIn;
  else OnScreenShowComplete();
}

void ScreenBase::ExitScreen(bool isScreenTransition, bool isForceExitImmediate, DCallback onComplete) {
  OnExitScreen();
  if (onComplete) _onNextHardExitComplete.push_back(std::move(onComplete));
  if (_screenFlow && isScreenTransition) HoldTransitionFirstStage(_onNextSoftExitComplete);

  bool began = false;
  if (!isForceExitImmediate) {
    for (IScreenTweener* t : PresentTweeners()) {
      if (!t->_pIsAutoTweenOut()) continue;
      t->BeginAutoTweenOut();
      began = true;
    }
  }
  // An exit that begins during a show replaces TweenIn, so Update then counts only exit animators.
  // With none begun, the exit completes before this call returns.
  if (began) _tweenType = ScreenTweenType::TweenOut;
  else OnScreenExitComplete();
}

void ScreenBase::CancelShowScreen() {
  if (!_isVisible) return;
  _onNextHardShowComplete.clear();
  _onNextSoftShowComplete.clear();
  // The arguments mean no hold on a transition and no exit animators, so the exit completes inside
  // this call.
  ExitScreen(false, true, {});
}

// An override has to call this version, or the show event is not raised and the safe area waits
// for the next Update.
void ScreenBase::OnShowScreen() {
  _onShowScreen.Raise();
  if (_screenSafeRect) RefreshSafeArea();
}

void ScreenBase::OnExitScreen() { _onExitScreen.Raise(); }

void ScreenBase::Update() {
  const ScreenTransition::EOrder order =
      _screenFlow ? _screenFlow->_pTransitionManager()._pOrder() : ScreenTransition::EOrder::NULL_;
  if (_tweenType != ScreenTweenType::Idle) {
    const bool out = _tweenType == ScreenTweenType::TweenOut;
    // Running counts the animators still playing in the current direction, blocking those among
    // them that delay the soft completion. Take a show under IN_OUT with a blocking animator of
    // 0.2 s and a non-blocking one of 1 s: after 0.2 s the counts are 1 and 0 and the soft
    // callbacks run; after 1 s running is 0 and EndTweenIn completes the show.
    int running = 0, blocking = 0;
    for (IScreenTweener* t : PresentTweeners()) {
      if (out ? !(t->_pIsAutoTweenOut() && t->_pIsTweeningOut()) : !(t->_pIsAutoTweenIn() && t->_pIsTweeningIn()))
        continue;
      ++running;
      if (out ? t->_pIsAutoTweenOutBlocking() : t->_pIsAutoTweenInBlocking()) ++blocking;
    }
    // Soft completion comes early only in the stage that comes first.
    if (out) {
      if (running == 0) EndTweenOut();
      else if (order == ScreenTransition::EOrder::OUT_IN && blocking == 0) SoftExitCheck();
    } else {
      if (running == 0) EndTweenIn();
      else if (order == ScreenTransition::EOrder::IN_OUT && blocking == 0) SoftShowCheck();
    }
  }
  if (_screenSafeRect) RefreshSafeArea();
}

void ScreenBase::EndTweenIn() {
  if (_tweenType != ScreenTweenType::TweenIn) {
    engine::Log::Error(std::string("[ScreenBase] EndTweenIn - Tween state = ") + ScreenTweenTypeName(_tweenType));
    return;
  }
  // Idle is set before completing, so that a callback that starts an exit keeps its TweenOut.
  _tweenType = ScreenTweenType::Idle;
  OnScreenShowComplete();
}

void ScreenBase::EndTweenOut() {
  if (_tweenType != ScreenTweenType::TweenOut) {
    engine::Log::Error(std::string("[ScreenBase] EndTweenOut - Tween state = ") + ScreenTweenTypeName(_tweenType));
    return;
  }
  _tweenType = ScreenTweenType::Idle;
  OnScreenExitComplete();
}

void ScreenBase::OnScreenShowComplete() {
  // A repeated show can get here with animators still playing; they are stopped so that none
  // outlasts the completion.
  for (IScreenTweener* t : PresentTweeners())
    if (t->_pIsAutoTweenIn() && t->_pIsTweeningIn()) t->ForceEndTween();
  RunOnce(_onNextHardShowComplete);
  SoftShowCheck();
  _onShowComplete.Raise();
}

void ScreenBase::OnScreenExitComplete() {
  for (IScreenTweener* t : PresentTweeners())
    if (t->_pIsAutoTweenOut() && t->_pIsTweeningOut()) t->ForceEndTween();
  // The state is reset and the object switched off before any callback runs, so a callback can
  // show this screen again, even on another flow, without the reset undoing it.
  _isVisible = false;
  _isShowing = false;
  _screenFlow = nullptr;
  // An immediate exit arrives here without EndTweenOut and may cut off a show still in TweenIn;
  // Idle keeps Update from completing that show later.
  _tweenType = ScreenTweenType::Idle;
  if (gameObject()) gameObject()->SetActive(false);
  // The event comes before the one-shot callbacks here, whereas a completed show raises its event
  // last.
  _onExitComplete.Raise();
  RunOnce(_onNextHardExitComplete);
  SoftExitCheck();
}

void ScreenBase::SoftShowCheck() {
  // Update may call this on many frames while non-blocking animators play on. The empty list makes
  // the later calls do nothing, and without a hold the soft hook does not run at all.
  if (_onNextSoftShowComplete.empty()) return;
  RunOnce(_onNextSoftShowComplete);
  OnScreenSoftShowComplete();
}

void ScreenBase::SoftExitCheck() {
  if (_onNextSoftExitComplete.empty()) return;
  RunOnce(_onNextSoftExitComplete);
  OnScreenSoftExitComplete();
}

void ScreenBase::RefreshSafeArea() {
  const engine::Rect area = engine::ui::DeviceSafeArea::Get();
  // Update calls this every frame, so an unchanged area returns before the anchors are touched.
  if (area == _lastSafeArea || !_screenSafeRect) return;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  // A screen without a size would mean dividing by zero. Returning before _lastSafeArea is stored
  // lets the next frame try again.
  if (w <= 0 || h <= 0) return;
  _lastSafeArea = area;
  // Anchors are fractions of the screen. On a 1000 by 2000 screen, an area at (0, 100) of size
  // 1000 by 1800 gives anchors (0, 0.05) and (1, 0.95).
  _screenSafeRect->SetAnchors({area.x / w, area.y / h}, {(area.x + area.width) / w, (area.y + area.height) / h});
}

void ScreenBase::DetachFlow(const ScreenFlow* flow) {
  // The pointers are compared one by one because they can differ: after an exit only the second
  // still names the flow. A link to another flow is kept.
  if (_screenFlow == flow) _screenFlow = nullptr;
  if (_screenFlowForNavigateEndFlow == flow) _screenFlowForNavigateEndFlow = nullptr;
}

void ScreenBase::NotifyDeviceBackButtonPressed(bool& isHandled) {
  if (isHandled) return;
  OnDeviceBackButtonPressed(isHandled);
  if (!_layers) return;
  // The loop runs over a copy because a hook may add or remove layers.
  const std::vector<engine::Ref<ScreenBase>> layers = *_layers;
  for (const engine::Ref<ScreenBase>& layer : layers) {
    if (isHandled) return;
    // This calls the layer's hook directly, so layers of a layer are not asked.
    if (layer && layer->_isShowing) layer->OnDeviceBackButtonPressed(isHandled);
  }
}
