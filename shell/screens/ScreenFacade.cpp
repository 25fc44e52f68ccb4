/*
 * Registers screens, shows them on flows and tracks which one is current. Awake has to run first,
 * as it builds the registration counter and the flow pool; before that, registration is ignored
 * and requests to show are refused. Registrations are counted in batches, and the end of a batch
 * sorts the screens and notifies them. Ordinary requests go to the main flow, while a popup
 * borrows a pooled flow until that flow's end event returns it. A change in a flow leads to
 * OnScreenChanged, which reorders the active flows and derives the current screen and location
 * from them.
 */
#include "shell/screens/ScreenFacade.h"

#include <algorithm>

#include "engine/content/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "foundation/jobs/JobCounter.h"
#include "foundation/singletons/Facades.h"
#include "foundation/singletons/TypeNames.h"
#include "shell/input/BackButtonHandler.h"
#include "shell/screens/ScreenFlow.h"

ENGINE_REGISTER_TYPE(ScreenFacade) {
  t.Field("_bguiMainCanvas", &ScreenFacade::_bguiMainCanvas);
  t.Field("_bguiUICamera", &ScreenFacade::_bguiUICamera);
  t.Field("_secondaryCanvas", &ScreenFacade::_secondaryCanvas);
  t.Field("_screenFlowCountMax", &ScreenFacade::_screenFlowCountMax);
}

namespace {
struct FacadeEvents {
  engine::Event<ScreenBase*> registered;
  engine::Event<> currentScreenChanged;
  engine::Event<> currentLocationChanged;
};
// Built on first use, so code that runs during static initialisation can already subscribe.
FacadeEvents& Events() {
  static FacadeEvents events;
  return events;
}
// Assigning a fresh set in place drops the subscribers, while references handed out earlier still
// point at the same events.
ENGINE_STATIC_RESET("ScreenFacade.events", [] { Events() = FacadeEvents{}; });

// Prefers the reflected name. When the type info is only that of ScreenBase, it would hide the
// real class, so the C++ type name is used instead.
std::string FullTypeName(const ScreenBase& screen) {
  if (const engine::TypeInfo* info = screen.GetTypeInfo(); info && info != &ScreenBase::StaticType() &&
                                                          typeid(screen) != typeid(ScreenBase))
    return info->fullName;
  return VeltoEngine::detail::DemangledTypeName(typeid(screen));
}
}  // namespace

engine::Event<ScreenBase*>& ScreenFacade::_pOnRegisterScreen() { return Events().registered; }
engine::Event<>& ScreenFacade::_pOnCurrentScreenChanged() { return Events().currentScreenChanged; }
engine::Event<>& ScreenFacade::_pOnCurrentLocationChanged() { return Events().currentLocationChanged; }

ScreenFacade::ScreenFacade() = default;

// The flows are members and still exist while this body runs, so the screens can be detached
// before the flows are destroyed.
ScreenFacade::~ScreenFacade() {
  // Screens that outlive the facade must not keep pointers to its flows.
  for (const std::unique_ptr<ScreenFlow>& flow : _ownedFlows)
    for (const engine::Ref<ScreenBase>& screen : _screens)
      if (screen) screen->DetachFlow(flow.get());
}

void ScreenFacade::Awake() {
  Facades<ScreenFacade>::Register(this);
  // Both end with this facade.
  ScreenBase::_pOnScreenDepthChanged().Add(this, [this](ScreenBase* s) { CheckRefreshScreenOrder(s); });
  BackButtonHandler::_pOnDeviceBackButtonPressed().Add(this, [this](bool& h) { OnDeviceBackButtonPressed(h); });

  // Registration calls test this pointer, so they have no effect until it is set.
  _screenRegistrationJobs = std::make_unique<VeltoEngine::JobCounter>([this] { OnRegistrationBatchEnd(); });

  // The main flow comes out of the same pool, so the pool needs room for at least one. The default
  // of 4 leaves three for popups.
  if (_screenFlowCountMax < 1) {
    engine::Log::Error(std::string(LOG_TAG) + "_screenFlowCountMax " + std::to_string(_screenFlowCountMax) +
                       " leaves no main flow; using 1");
    _screenFlowCountMax = 1;
  }
  // The pool handles raw pointers only; _ownedFlows owns the flows, and its unique_ptrs keep their
  // addresses stable as the vector grows. Each flow gets its change handler once, when it is made.
  _screenFlowPool = std::make_unique<VeltoEngine::ObjectPool<ScreenFlow*>>(
      _screenFlowCountMax,
      [this] {
        _ownedFlows.push_back(std::make_unique<ScreenFlow>());
        ScreenFlow* flow = _ownedFlows.back().get();
        flow->_pOnScreenChanged().Add([this, flow] { OnScreenChanged(flow); });
        return flow;
      },
      [](ScreenFlow*) {});
  // Taken straight from the pool without an end handler, and ReleaseScreenFlow refuses to give it
  // back, so it stays allocated for the life of the facade.
  _mainScreenFlow = _screenFlowPool->Allocate();
  _activeScreenFlows = {_mainScreenFlow};
  engine::DontDestroyOnLoad(gameObject());
}

void ScreenFacade::Start() {
  // This outer job keeps the batch open across the loop, so ten screens cause one sort and one
  // round of notifications, not ten.
  _screenRegistrationJobs->BeginJob();
  for (ScreenBase* screen : gameObject()->GetComponentsInChildren<ScreenBase>(true)) RegisterScreen(screen);
  _screenRegistrationJobs->EndJob();
}

// A popup overlay destroyed while its flow is in use ends that flow.
void ScreenFacade::LateUpdate() { EndAbandonedPopupFlows(); }

// Collects first and ends afterwards, because releasing a flow erases it from _activeScreenFlows.
// The main flow is skipped, as it is not on loan.
void ScreenFacade::EndAbandonedPopupFlows() {
  std::vector<ScreenFlow*> abandoned;
  for (ScreenFlow* flow : _activeScreenFlows)
    if (flow != _mainScreenFlow && flow->_pHasLostItsScreen()) abandoned.push_back(flow);
  if (abandoned.empty()) return;
  for (ScreenFlow* flow : abandoned) {
    engine::Log::Error("ScreenFacade: a popup overlay was destroyed while its flow was in use; ending the flow");
    // Completions still owed by the abandoned transition are ignored from here on.
    flow->_pTransitionManager().Reset();
    // The end handler calls the caller's end callback and gives the flow back.
    flow->_pOnEnd().Raise();
    // Normally the end handler has already released the flow; ReleaseScreenFlow then no longer
    // finds it in the active list and does nothing.
    ReleaseScreenFlow(flow);
  }
  // The destroyed overlay may have been the current screen.
  OnScreenChanged(nullptr);
}

engine::Camera* ScreenFacade::_pMainUICamera() const { return _bguiUICamera.Get(); }

bool ScreenFacade::_pIsAnyScreenTweening() const {
  return std::any_of(_activeScreenFlows.begin(), _activeScreenFlows.end(),
                     [](const ScreenFlow* f) { return f->_pIsTransitioning(); });
}

int ScreenFacade::_pFreeScreenFlowCount() const { return _screenFlowPool ? _screenFlowPool->FreeCount() : 0; }

// Needs a matching EndRegisteringScreens. Until the last open job ends, neither the sort nor
// OnNewScreensRegistered runs.
void ScreenFacade::BeginRegisteringScreens() {
  if (_screenRegistrationJobs) _screenRegistrationJobs->BeginJob();
}

void ScreenFacade::EndRegisteringScreens() {
  if (_screenRegistrationJobs) _screenRegistrationJobs->EndJob();
}

// Opens a job of its own, so a lone call forms a complete batch. Registering a screen again does
// not list it twice, but its OnRegisterScreen and the event run again.
void ScreenFacade::RegisterScreen(ScreenBase* screen) {
  if (!engine::IsPresent(screen) || !_screenRegistrationJobs) return;
  _screenRegistrationJobs->BeginJob();
  if (std::none_of(_screens.begin(), _screens.end(), [screen](const engine::Ref<ScreenBase>& s) { return s == screen; }))
    _screens.push_back(screen);
  // The key is the object's most derived type, so GetScreenInstance finds a screen by its exact
  // class and not by a base class.
  const std::type_index type(typeid(*screen));
  auto it = _screenSingletons.find(type);
  // An entry whose screen is gone is replaced. A second live screen of the same type is logged and
  // leaves the map unchanged, yet it stays in _screens and is registered like the others.
  if (it == _screenSingletons.end() || !it->second) {
    _screenSingletons[type] = screen;
  } else if (it->second.Get() != screen) {
    engine::Log::Error("[ScreenFacade] Different " + FullTypeName(*screen) + " singleton already registered!");
  }
  // The screen's own hook runs before the event, so listeners meet a screen that has already set
  // itself up, including its static instance where it has one.
  screen->OnRegisterScreen();
  _pOnRegisterScreen().Raise(screen);
  _screenRegistrationJobs->EndJob();
}

void ScreenFacade::OnRegistrationBatchEnd() {
  // The order is settled before the screens are told. They are called from a copy, since a handler
  // may register more screens and grow _screens.
  RefreshScreenOrder(_screens);
  const std::vector<engine::Ref<ScreenBase>> screens = _screens;
  for (const engine::Ref<ScreenBase>& screen : screens)
    if (screen) screen->OnNewScreensRegistered();
}

// While a batch is open the sort is skipped, because the end of the batch sorts anyway.
void ScreenFacade::CheckRefreshScreenOrder(ScreenBase* /*screen*/) {
  if (_screenRegistrationJobs && !_screenRegistrationJobs->_pHasJobs()) RefreshScreenOrder(_screens);
}

// Depths 5, 1, 5 give the second screen index 0, the first index 1 and the third index 2. Empty
// references take no index.
void ScreenFacade::RefreshScreenOrder(const std::vector<engine::Ref<ScreenBase>>& screens) {
  std::vector<ScreenBase*> sorted;
  sorted.reserve(screens.size());
  for (const engine::Ref<ScreenBase>& s : screens)
    if (s) sorted.push_back(s.Get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ScreenBase* a, const ScreenBase* b) { return a->_pDepth() < b->_pDepth(); });
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i]->gameObject()) sorted[i]->gameObject()->transform()->SetSiblingIndex(static_cast<int>(i));
}

ScreenBase* ScreenFacade::LoadScreenPrefab(ScreenBase* screenTemplate) {
  if (!engine::IsPresent(screenTemplate) || !screenTemplate->gameObject()) {
    engine::Log::Error("[ScreenFacade] LoadScreenPrefab: Null screen template");
    return nullptr;
  }
  // Falls back to the facade's own object when there is no main canvas. A template that asks for a
  // missing secondary canvas is logged and keeps this parent.
  engine::Transform* parent = _bguiMainCanvas ? _bguiMainCanvas->gameObject()->transform() : gameObject()->transform();
  if (screenTemplate->_pIsUseSecondaryRootCanvas()) {
    if (_secondaryCanvas) parent = _secondaryCanvas->gameObject()->transform();
    else engine::Log::Error("[ScreenFacade] No secondary canvas");
  }
  engine::GameObject* templateObject = screenTemplate->gameObject();
  const bool wasActive = templateObject->activeSelf();
  // The template is switched off only while it is copied. Its former state is put back before the
  // result is checked, so a failed copy leaves it as it was.
  templateObject->SetActive(false);
  ScreenBase* copy = engine::Instantiate(screenTemplate, parent, false);
  templateObject->SetActive(wasActive);
  if (!copy) {
    engine::Log::Error("[ScreenFacade] LoadScreenPrefab: Failed to copy " + templateObject->GetName());
    return nullptr;
  }
  copy->gameObject()->SetName(templateObject->GetName());
  copy->gameObject()->transform()->SetLocalScale({1, 1, 1});
  RegisterScreen(copy);
  // Comes after registration, so the copy ends up inactive even if a registration handler switched
  // it on.
  copy->gameObject()->SetActive(false);
  return copy;
}

// An empty name is refused without a log entry. Otherwise the name is looked up among the
// registered screens and the pointer overload does the rest.
bool ScreenFacade::ShowScreen(const std::string& screenName, bool doClearHistory, bool doAddCurrentScreenToHistory,
                              DCallback onComplete) {
  if (screenName.empty()) return false;
  ScreenBase* screen = FindScreen(screenName);
  if (!screen) {
    engine::Log::Error("ScreenFacade: Failed to find screen: " + screenName);
    return false;
  }
  return ShowScreen(screen, doClearHistory, doAddCurrentScreenToHistory, std::move(onComplete));
}

bool ScreenFacade::ShowScreen(ScreenBase* screen, bool doClearHistory, bool doAddCurrentScreenToHistory,
                              DCallback onComplete) {
  if (!_mainScreenFlow) {
    engine::Log::Error("ScreenFacade: ShowScreen: Null _mainScreenFlow");
    return false;
  }
  if (!engine::IsPresent(screen)) {
    engine::Log::Error("[ScreenFlow] Null nextScreen");
    return false;
  }
  return _mainScreenFlow->ShowScreen(screen, doClearHistory, doAddCurrentScreenToHistory, std::move(onComplete));
}

// True only says that the main flow was asked; what the flow made of the request is not reported.
// ShowNoScreen works the same way.
bool ScreenFacade::ShowPreviousScreen(DCallback onComplete) {
  if (!_mainScreenFlow) {
    engine::Log::Error("ScreenFacade: ShowPreviousScreen: Null _mainScreenFlow");
    return false;
  }
  _mainScreenFlow->ShowPreviousScreen(std::move(onComplete));
  return true;
}

bool ScreenFacade::ShowNoScreen(bool doClearHistory, bool doAddCurrentScreenToHistory, DCallback onComplete) {
  if (!_mainScreenFlow) {
    engine::Log::Error("ScreenFacade: ShowNoScreen: Null _mainScreenFlow");
    return false;
  }
  _mainScreenFlow->ShowNoScreen(doClearHistory, doAddCurrentScreenToHistory, std::move(onComplete));
  return true;
}

// A screen may belong to one flow at a time, so one that is showing or already assigned to a flow
// is refused. On a refusal neither callback is called.
bool ScreenFacade::ShowPopupOverlay(ScreenBase* screen, DCallback onShowComplete, DCallback onFlowEnd) {
  if (!engine::IsPresent(screen)) {
    engine::Log::Warning("ScreenFacade: ShowPopupOverlay: Null screen");
    return false;
  }
  if (screen->_pIsShowing()) {
    engine::Log::Warning("ScreenFacade: ShowPopupOverlay: Screen already showing: " + screen->ToString());
    return false;
  }
  if (screen->_pScreenFlow()) {
    engine::Log::Warning("ScreenFacade: ShowPopupOverlay: Screen already assigned to screen flow: " +
                         screen->ToString());
    return false;
  }
  ScreenFlow* flow = CreateScreenFlow(std::move(onFlowEnd));
  if (!flow) {
    engine::Log::Error("ScreenFacade: ShowPopupOverlay: Failed to create new flow");
    return false;
  }
  flow->ShowScreen(screen, false, true, std::move(onShowComplete));
  return true;
}

ScreenFlow* ScreenFacade::CreateScreenFlow(DCallback onFlowEnd) {
  if (!_screenFlowPool) return nullptr;
  ScreenFlow* flow = _screenFlowPool->Allocate();
  // Each flow is already on loan; the caller reports the failure.
  if (!flow) return nullptr;
  // The reset comes before the end handler is added, so it cannot undo anything set up for this
  // loan.
  flow->Reset();
  flow->_pOnEnd().Add([this, flow, onFlowEnd = std::move(onFlowEnd)] {
    // The caller's callback runs while this flow is still on loan, so a popup opened from inside
    // it needs another free flow.
    if (onFlowEnd) onFlowEnd();
    ReleaseScreenFlow(flow);
  });
  _activeScreenFlows.push_back(flow);
  return flow;
}

void ScreenFacade::ReleaseScreenFlow(ScreenFlow* flow) {
  if (flow == _mainScreenFlow) return;
  auto it = std::find(_activeScreenFlows.begin(), _activeScreenFlows.end(), flow);
  // A flow that is not active has already been released. Returning here keeps it from being freed
  // twice.
  if (it == _activeScreenFlows.end()) return;
  _activeScreenFlows.erase(it);
  _screenFlowPool->Free(flow);
}

void ScreenFacade::OnScreenChanged(ScreenFlow* /*flow*/) {
  // Orders by depth with empty flows last: depths 10, none, 5 become 5, 10, none. Two empty flows
  // compare as equal, which the sort needs for a consistent order.
  std::stable_sort(_activeScreenFlows.begin(), _activeScreenFlows.end(), [](const ScreenFlow* a, const ScreenFlow* b) {
    const ScreenBase* sa = a->_pCurrentScreen();
    const ScreenBase* sb = b->_pCurrentScreen();
    if (!sa || !sb) return sa && !sb;
    return sa->_pDepth() < sb->_pDepth();
  });

  ScreenBase* current = nullptr;
  // Walks from the deepest value down, past empty flows and screens that are layers, so the
  // current screen is the highest ordinary one.
  for (auto it = _activeScreenFlows.rbegin(); it != _activeScreenFlows.rend(); ++it) {
    ScreenBase* s = (*it)->_pCurrentScreen();
    if (s && !s->_pIsLayer()) {
      current = s;
      break;
    }
  }
  if (current != _currentScreen.Get()) {
    // Stored before the event is raised, so handlers that ask for the current screen get the new
    // one.
    _currentScreen = current;
    _pOnCurrentScreenChanged().Raise();
  }

  std::string location;
  for (size_t i = 0; i < _activeScreenFlows.size(); ++i) {
    ScreenBase* s = _activeScreenFlows[i]->_pCurrentScreen();
    if (!s) continue;
    // Empty flows are sorted last, so the index is enough to tell whether a name came before.
    // "Home" below "Pause" gives "Home.Pause".
    if (i != 0) location += ".";
    location += s->_pScreenName();
  }
  // On the first call there is no stored location, so even an empty text counts as a change and
  // raises the event.
  if (!_currentLocation || *_currentLocation != location) {
    _previousLocation = _currentLocation;
    _currentLocation = location;
    _pOnCurrentLocationChanged().Raise();
  }
}

// The flag is shared by the handlers of the event: a press that is already handled goes no
// further, and the current screen can set it in turn.
void ScreenFacade::OnDeviceBackButtonPressed(bool& isHandled) {
  if (isHandled) return;
  if (ScreenBase* current = _currentScreen.Get()) current->NotifyDeviceBackButtonPressed(isHandled);
}

bool ScreenFacade::IsScreenOnTop(const ScreenBase* screen) const {
  return screen && !_activeScreenFlows.empty() && screen->_pScreenFlow() == _activeScreenFlows.back();
}

void ScreenFacade::ForEachActiveScreen(const std::function<void(ScreenBase*)>& action) const {
  if (!action) return;
  // The action may open or end flows, or change layers, so both lists are walked as copies. Each
  // screen comes before its own layers.
  const std::vector<ScreenFlow*> flows = _activeScreenFlows;
  for (ScreenFlow* flow : flows) {
    ScreenBase* s = flow->_pCurrentScreen();
    if (!s) continue;
    action(s);
    if (const auto* layers = s->_pLayers())
      for (const engine::Ref<ScreenBase>& layer : std::vector<engine::Ref<ScreenBase>>(*layers))
        if (layer) action(layer.Get());
  }
}

// Goes through the flows in their stored order, lowest depth first after a sort, and tests each
// screen before its layers. The first match wins.
ScreenBase* ScreenFacade::FindActiveScreen(const std::function<bool(ScreenBase*)>& predicate) const {
  if (!predicate) return nullptr;
  for (ScreenFlow* flow : _activeScreenFlows)
    if (ScreenBase* s = flow->_pCurrentScreen())
      if (ScreenBase* found = s->FindLayer(true, predicate)) return found;
  return nullptr;
}

ScreenBase* ScreenFacade::FindScreen(const std::string& screenName) const {
  for (const engine::Ref<ScreenBase>& s : _screens)
    if (s && s->_pScreenName() == screenName) return s.Get();
  return nullptr;
}

bool ScreenFacade::ScreenToCanvasWorldPoint(engine::Vector2 screenPoint, engine::Vector3& worldPoint) const {
  return ScreenToCanvasWorldPoint(screenPoint, _bguiMainCanvas.Get(), worldPoint);
}

bool ScreenFacade::ScreenToCanvasWorldPoint(engine::Vector2 screenPoint, const engine::ui::Canvas* canvas,
                                            engine::Vector3& worldPoint) const {
  // Set first, so the caller gets a defined point even when the conversion is refused.
  worldPoint = {0, 0, 0};
  if (!engine::IsPresent(canvas) || !_bguiUICamera || !canvas->rectTransform()) return false;
  return engine::ui::RectTransformUtility::ScreenPointToWorldPointInRectangle(*canvas->rectTransform(), screenPoint,
                                                                             _bguiUICamera.Get(), worldPoint);
}

void ScreenFacade::DebugRender() { DebugRender(25, 25, 180, 25, nullptr); }

// Gives each active flow its own column: the defaults start them at x 25, 205, 385 and so on.
void ScreenFacade::DebugRender(int leftX, int topY, int columnWidth, int lineHeight, const engine::gui::GuiStyle* guiStyle) {
  int x = leftX;
  for (ScreenFlow* flow : _activeScreenFlows) {
    flow->DebugRender(x, topY, columnWidth, lineHeight, guiStyle);
    x += columnWidth;
  }
}
