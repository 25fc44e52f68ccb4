/*
 * Start-up jobs that register screen templates with the screen facade and choose what is shown
 * first. ScreenLoader only arms itself in startInitialising; its Update then does the work over
 * several frames and sets FINISHED at the end. ScreenFlowInit does its work in a single call,
 * unless a process-wide flag, driven by requests, tells it to show nothing.
 */
#include "shell/screens/ScreenLoader.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenBase.h"
#include "shell/screens/ScreenFacade.h"

ENGINE_REGISTER_STRUCT(ScreenLoaderInfo) {
  t.Field("screenBase", &ScreenLoaderInfo::screenBase);
  t.Field("immediatelyShowOnLoad", &ScreenLoaderInfo::immediatelyShowOnLoad);
}
ENGINE_REGISTER_TYPE(ScreenLoader) {
  t.Field("dontDestroyOnLoad", &ScreenLoader::dontDestroyOnLoad);
  t.Field("screensToLoad", &ScreenLoader::screensToLoad);
}
ENGINE_REGISTER_TYPE(ScreenFlowInit) {
  t.Field("_screenName", &ScreenFlowInit::_screenName);
  t.Field("_doClearHistory", &ScreenFlowInit::_doClearHistory);
}
ENGINE_REGISTER_TYPE(ScreenDownloader) { t.Field("_loader", &ScreenDownloader::_loader); }

void ScreenLoader::Awake() {
  if (dontDestroyOnLoad) engine::DontDestroyOnLoad(gameObject());
  InitialisationObject::Awake();
}

void ScreenLoader::startInitialising() {
  _currentState = InitialisationState::INITIALISING;
  _currentScreenLoad = 0;
  // The count is fixed here, so entries appended during loading are not loaded.
  _numScreensToLoad = static_cast<int>(screensToLoad.size());
  _isLoading = true;
}

// Three entries take four updates: one template in each of the first three, then the closing of
// the batch and the first show in the fourth. An empty list opens and closes the batch in a single
// update.
void ScreenLoader::Update() {
  if (!_isLoading) return;
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  if (!facade) {
    // Logged once; the job stays unfinished, as there is nothing to load into.
    engine::Log::Error("[ScreenLoader] Screen Facade not found!");
    _isLoading = false;
    return;
  }
  // The index is 0 in one working update only, since each pass either advances it or finishes the
  // job, so the batch is opened once.
  if (_currentScreenLoad == 0) facade->BeginRegisteringScreens();
  if (_currentScreenLoad < _numScreensToLoad) {
    // The list is public and may have shrunk since the count was taken; missing entries are passed
    // over.
    if (static_cast<size_t>(_currentScreenLoad) < screensToLoad.size()) {
      const ScreenLoaderInfo& entry = screensToLoad[static_cast<size_t>(_currentScreenLoad)];
      if (entry.screenBase) {
        facade->LoadScreenPrefab(entry.screenBase.Get());
      } else {
        engine::Log::Error(std::string(LOG_TAG) + gameObject()->GetName() + ": screensToLoad[" +
                           std::to_string(_currentScreenLoad) + "] has no screen template");
      }
    }
    ++_currentScreenLoad;
    return;
  }
  facade->EndRegisteringScreens();
  for (const ScreenLoaderInfo& entry : screensToLoad) {
    if (!entry.screenBase || !entry.immediatelyShowOnLoad) continue;
    // What gets shown is the facade's registered copy, found by the template's name, not the
    // template itself. If no copy is found, the next marked entry gets its chance; after one show
    // the rest are ignored.
    if (ScreenBase* copy = facade->FindScreen(entry.screenBase->_pScreenName())) {
      facade->ShowScreen(copy, false, true);
      break;
    }
  }
  _isLoading = false;
  _currentState = InitialisationState::FINISHED;
}

namespace {
struct FlowInitState {
  bool isDisableAll = false;
  std::unique_ptr<VeltoEngine::BooleanStateRequests> requests;
};
// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised.
FlowInitState& FlowState() {
  static FlowInitState state;
  return state;
}
// Replaces the flag and the requests together, so neither outlives the other across a reset.
ENGINE_STATIC_RESET("ScreenFlowInit", [] { FlowState() = FlowInitState{}; });

// Created on the first request. The requests object writes the flag through the setter, so reading
// _pIsDisableAll does not need the object to exist.
VeltoEngine::BooleanStateRequests& DisableRequests() {
  FlowInitState& s = FlowState();
  if (!s.requests)
    s.requests = std::make_unique<VeltoEngine::BooleanStateRequests>(
        [](bool v) { FlowState().isDisableAll = v; }, [] { return FlowState().isDisableAll; }, false,
        VeltoEngine::BooleanStateRequests::ERequestField::SOURCE);
  return *s.requests;
}
}  // namespace

void ScreenFlowInit::DisableAll(VeltoEngine::BooleanStateRequests::Source requester) {
  DisableRequests().RequestState(true, requester, 0, true);
}

void ScreenFlowInit::ReenableAll(VeltoEngine::BooleanStateRequests::Source requester) {
  DisableRequests().RequestState(false, requester, 0, true);
}

bool ScreenFlowInit::_pIsDisableAll() { return FlowState().isDisableAll; }

void ScreenFlowInit::startInitialising() {
  _currentState = InitialisationState::INITIALISING;
  // A job held back still reaches FINISHED, and does so without needing a facade.
  if (!_pIsDisableAll()) {
    ScreenFacade* facade = Facades<ScreenFacade>::Instance();
    if (!facade) {
      // The job stays unfinished: there is no screen manager to show on.
      engine::Log::Error("[ScreenFlowInit] Screen Facade not found!");
      return;
    }
    facade->ShowScreen(_screenName, _doClearHistory, true);
  }
  _currentState = InitialisationState::FINISHED;
}
