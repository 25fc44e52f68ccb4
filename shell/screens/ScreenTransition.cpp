/*
 * Runs a screen change as two stages and calls the completion callback after the second. Init
 * stores the screens, finds the layers both share and begins the first stage; each BeginStage
 * hands EndStage, as a callback, to a job counter or to the screen's layer walk, and EndStage
 * either begins the other stage or completes. _generation ties each callback to the stage it was
 * made for. A stage without a screen ends at once, so a whole transition can complete inside Init.
 */
#include "shell/screens/ScreenTransition.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "foundation/jobs/JobCounter.h"
#include "shell/screens/ScreenBase.h"
#include "shell/screens/ScreenFlow.h"

ENGINE_REGISTER_ENUM(ScreenTransition::EOrder, {{"NULL", ScreenTransition::EOrder::NULL_},
                                               {"OUT_IN", ScreenTransition::EOrder::OUT_IN},
                                               {"IN_OUT", ScreenTransition::EOrder::IN_OUT}});
ENGINE_REGISTER_ENUM(ScreenTransition::EStage, {{"NULL", ScreenTransition::EStage::NULL_},
                                               {"OUT", ScreenTransition::EStage::OUT},
                                               {"IN", ScreenTransition::EStage::IN}});

const char* ScreenTransitionOrderName(ScreenTransition::EOrder order) {
  switch (order) {
    case ScreenTransition::EOrder::NULL_: return "NULL";
    case ScreenTransition::EOrder::OUT_IN: return "OUT_IN";
    case ScreenTransition::EOrder::IN_OUT: return "IN_OUT";
  }
  return "?";
}

const char* ScreenTransitionStageName(ScreenTransition::EStage stage) {
  switch (stage) {
    case ScreenTransition::EStage::NULL_: return "NULL";
    case ScreenTransition::EStage::OUT: return "OUT";
    case ScreenTransition::EStage::IN: return "IN";
  }
  return "?";
}

ScreenTransition::ScreenTransition(ScreenFlow* owner)
    : _owner(owner), _self(std::make_shared<ScreenTransition*>(this)) {}

ScreenTransition::~ScreenTransition() = default;

ScreenBase* ScreenTransition::_pScreenOut() const { return _screenOut.Get(); }
ScreenBase* ScreenTransition::_pScreenIn() const { return _screenIn.Get(); }

ScreenTransition::EStage ScreenTransition::_pFirstStage() const {
  switch (_order) {
    case EOrder::OUT_IN: return EStage::OUT;
    case EOrder::IN_OUT: return EStage::IN;
    default: return EStage::NULL_;
  }
}

ScreenTransition::EStage ScreenTransition::_pSecondStage() const {
  switch (_order) {
    case EOrder::OUT_IN: return EStage::IN;
    case EOrder::IN_OUT: return EStage::OUT;
    default: return EStage::NULL_;
  }
}

// In IN_OUT the arriving screen counts as current through both stages. The order and screens
// remain after completion, so the answer is meaningful only while a stage runs.
ScreenBase* ScreenTransition::_pCurrentScreen() const {
  switch (_order) {
    case EOrder::OUT_IN:
      if (_currStage == EStage::OUT) return _screenOut.Get();
      if (_currStage == EStage::IN) return _screenIn.Get();
      return nullptr;
    case EOrder::IN_OUT: return _screenIn.Get();
    default: return nullptr;
  }
}

bool ScreenTransition::_pHasLostItsScreens() const {
  if (_currStage == EStage::NULL_ || _screenOut || _screenIn) return false;
  // At least one handle must be set, so a transition that was given no screens is not reported as
  // having lost them.
  return _screenOut.Handle().IsSet() || _screenIn.Handle().IsSet();
}

void ScreenTransition::Reset() {
  _screenFlow = nullptr;
  _screenOut.Reset();
  _screenIn.Reset();
  _order = EOrder::NULL_;
  _keepLayers.clear();
  _onComplete = nullptr;
  _currStage = EStage::NULL_;
  _currJobs.reset();
  // Makes every callback handed out earlier stale. The stored completion callback was dropped
  // above without being called.
  ++_generation;
}

void ScreenTransition::Init(ScreenFlow* screenFlow, ScreenBase* screenIn, DCallback onComplete) {
  Reset();
  _screenFlow = screenFlow;
  _screenIn = screenIn;
  // Under OUT_IN the IN stage is the second one, so it waits for full completion and then
  // finishes; under IN_OUT, EndStage would go on to an OUT stage.
  _order = EOrder::OUT_IN;
  _onComplete = std::move(onComplete);
  BeginStage(EStage::IN);
}

void ScreenTransition::Init(ScreenBase* screenOut, ScreenBase* screenIn, EOrder order, DCallback onComplete) {
  // Comes before the checks, so rejected arguments leave the transition idle, with onComplete not
  // called.
  Reset();
  if (!engine::IsPresent(screenOut)) {
    engine::Log::Error("[ScreenTransition] Init: Null screenOut");
    return;
  }
  if (order == EOrder::NULL_) {
    engine::Log::Error(std::string("[ScreenTransition] Init: Unexpected order: ") + ScreenTransitionOrderName(order));
    return;
  }
  _screenOut = screenOut;
  _screenIn = screenIn;
  _order = order;
  _screenFlow = screenOut->_pScreenFlow() ? screenOut->_pScreenFlow() : _owner;
  // The shared layers and the callback must be in place before BeginStage, which skips those
  // layers and may complete before it returns.
  FindPersistentLayers();
  _onComplete = std::move(onComplete);
  BeginStage(_pFirstStage());
}

// If the leaving screen has layers X and Y and the arriving one Y and Z, only Y is kept: X exits,
// Z shows and Y is not touched. If either screen has no layer list, nothing is kept.
void ScreenTransition::FindPersistentLayers() {
  _keepLayers.clear();
  ScreenBase* out = _screenOut.Get();
  ScreenBase* in = _screenIn.Get();
  if (!out || !in || !out->_pLayers() || !in->_pLayers()) return;
  for (const engine::Ref<ScreenBase>& layer : *out->_pLayers()) {
    if (!layer) continue;
    const auto& inLayers = *in->_pLayers();
    if (std::any_of(inLayers.begin(), inLayers.end(), [&](const engine::Ref<ScreenBase>& l) { return l == layer; }))
      _keepLayers.push_back(layer);
  }
}

bool ScreenTransition::IsPersistent(ScreenBase* layer) const {
  return std::any_of(_keepLayers.begin(), _keepLayers.end(),
                     [layer](const engine::Ref<ScreenBase>& l) { return l.Get() == layer; });
}

ScreenTransition::DCallback ScreenTransition::StageEnder(uint64_t generation) {
  std::weak_ptr<ScreenTransition*> weak = _self;
  return [weak, generation] {
    if (auto self = weak.lock()) (*self)->EndStage(generation);
  };
}

void ScreenTransition::BeginStage(EStage stage) {
  _currStage = stage;
  _currJobs.reset();
  // On a fresh count of 0, Init resets to 1 and the first stage runs as 2; ending it gives 3 and
  // the second stage runs as 4. A late callback carrying 2 then no longer matches.
  const uint64_t generation = ++_generation;
  ScreenBase* screen = stage == EStage::OUT ? _screenOut.Get() : _screenIn.Get();
  if (!screen) {
    EndStage(generation);
    return;
  }
  if (stage == _pFirstStage()) BeginStageAsFirst(stage, screen);
  else BeginStageAsSecond(stage, screen);
}

// The screens get empty callbacks here. The stage is kept open by jobs on the counter, which
// screens add through HoldSecondStage.
void ScreenTransition::BeginStageAsFirst(EStage stage, ScreenBase* screen) {
  const uint64_t generation = _generation;
  auto counter = std::make_shared<VeltoEngine::JobCounter>(StageEnder(generation));
  _currJobs = counter;
  // Without it, a screen that takes and releases its hold within the loop would bring the count to
  // zero and end the stage before the remaining layers were started.
  counter->BeginJob();  // the guard
  // Gathered before any call, so a screen that changes its layer list while exiting or showing
  // cannot disturb the loop.
  std::vector<ScreenBase*> screens{screen};
  if (const auto* layers = screen->_pLayers())
    for (const engine::Ref<ScreenBase>& layer : *layers)
      if (layer && !IsPersistent(layer.Get())) screens.push_back(layer.Get());
  ScreenFlow* flow = _screenFlow;
  for (ScreenBase* s : screens) {
    // An earlier call in this loop may have destroyed this screen or replaced the transition; a
    // stale loop must not start more screens.
    if (!engine::IsPresent(s) || _generation != generation) continue;
    if (stage == EStage::OUT) s->ExitScreen(true, false, {});
    else s->ShowScreen(flow, true, {});
  }
  // Uses the local pointer, because _currJobs may already be empty or belong to another stage. If
  // no hold is left, this ends the stage.
  counter->EndJob();
}

void ScreenTransition::BeginStageAsSecond(EStage stage, ScreenBase* screen) {
  const uint64_t generation = _generation;
  ScreenFlow* flow = _screenFlow;
  // Here each screen receives the completion callback directly, unlike in the first stage.
  auto action = [stage, flow](ScreenBase* s, ScreenBase::DCallback done) {
    if (stage == EStage::OUT) s->ExitScreen(true, false, std::move(done));
    else s->ShowScreen(flow, true, std::move(done));
  };
  std::weak_ptr<ScreenTransition*> weak = _self;
  // Looks up the kept layers when asked; if the transition is gone, no layer is filtered out.
  auto notPersistent = [weak](ScreenBase* layer) {
    auto self = weak.lock();
    return !self || !(*self)->IsPersistent(layer);
  };
  std::shared_ptr<VeltoEngine::JobCounter> counter =
      screen->ForEachLayerAsync(true, action, StageEnder(generation), notPersistent);
  // The stage may have ended (and a new one begun) inside the call.
  if (_generation == generation) _currJobs = std::move(counter);
}

void ScreenTransition::EndStage(uint64_t generation) {
  if (generation != _generation || _currStage == EStage::NULL_) return;
  const EStage ended = _currStage;
  // The stage is cleared and the generation raised before anything else runs, so a second
  // completion is ignored and a callback that asks the flow finds it idle.
  _currStage = EStage::NULL_;
  _currJobs.reset();
  ++_generation;
  if (ended == EStage::OUT && _order == EOrder::OUT_IN) {
    BeginStage(EStage::IN);
    return;
  }
  if (ended == EStage::IN && _order == EOrder::IN_OUT) {
    BeginStage(EStage::OUT);
    return;
  }
  // Taken out before the call, because the callback may start a new transition that stores its
  // own; clearing the member afterwards would erase that one.
  DCallback done = std::move(_onComplete);
  _onComplete = nullptr;
  if (done) done();
}

// Returns an empty function when there is nothing to hold, so the caller must test it before
// calling.
ScreenTransition::DCallback ScreenTransition::HoldSecondStage() {
  if (!_pIsInFirstStage() || !_currJobs) {
    BlockSecondStage();  // logs why there is nothing to hold
    return {};
  }
  _currJobs->BeginJob();
  std::weak_ptr<VeltoEngine::JobCounter> weakCounter = _currJobs;
  // Copies of the returned function share this flag, so the hold is released once however many
  // copies are called.
  auto released = std::make_shared<bool>(false);
  return [weakCounter, released] {
    if (*released) return;
    *released = true;
    // A counter of a stage that is over has been dropped: nothing to release.
    if (auto counter = weakCounter.lock()) counter->EndJob();
  };
}

// Adds a plain job without a release token, so each call needs one matching UnblockSecondStage in
// the same stage.
void ScreenTransition::BlockSecondStage() {
  if (!_pIsInFirstStage()) {
    engine::Log::Error(std::string("[ScreenTransition] BlockSecondStage: Unexpected stage: ") +
                       ScreenTransitionStageName(_currStage));
    return;
  }
  if (!_currJobs) {
    engine::Log::Error("[ScreenTransition] BlockSecondStage: Unexpected call");
    return;
  }
  _currJobs->BeginJob();
}

void ScreenTransition::UnblockSecondStage() {
  if (!_pIsInFirstStage()) {
    engine::Log::Error(std::string("[ScreenTransition] UnblockSecondStage: Unexpected stage: ") +
                       ScreenTransitionStageName(_currStage));
    return;
  }
  if (!_currJobs) {
    engine::Log::Error("[ScreenTransition] UnblockSecondStage: Unexpected call");
    return;
  }
  // EndJob may end the stage, which drops _currJobs; the local copy keeps the counter alive until
  // the call returns.
  std::shared_ptr<VeltoEngine::JobCounter> counter = _currJobs;
  counter->EndJob();
}

void ScreenTransition::Modify(ScreenBase* screenIn, DCallback onComplete) {
  if (_currStage != EStage::OUT) {
    engine::Log::Error("[ScreenTransition] Can only modify transition in OUT stage!");
    return;
  }
  Modify(screenIn);
  _onComplete = std::move(onComplete);
}

void ScreenTransition::Modify(ScreenBase* screenIn) {
  if (_currStage != EStage::OUT) {
    engine::Log::Error("[ScreenTransition] Can only modify transition in OUT stage!");
    return;
  }
  // Copied because FindPersistentLayers clears the list.
  const std::vector<engine::Ref<ScreenBase>> formerlyKept = _keepLayers;
  _screenIn = screenIn;
  FindPersistentLayers();
  // These layers were skipped when the OUT stage began because the earlier target shared them. The
  // new target does not, so they must exit now or they would stay shown.
  for (const engine::Ref<ScreenBase>& layer : formerlyKept)
    if (layer && !IsPersistent(layer.Get())) layer->ExitScreen(true, false, {});
}

void ScreenTransition::Modify(DCallback onComplete) { _onComplete = std::move(onComplete); }

void ScreenTransition::Cancel() {
  if (_currStage != EStage::IN) {
    engine::Log::Error("[ScreenTransition] Can only cancel transition in IN stage!");
    return;
  }
  _onComplete = nullptr;
  _currStage = EStage::NULL_;
  _currJobs.reset();
  // Raised before the screens are told, so completions they fire while cancelling cannot end a
  // stage.
  ++_generation;
  auto cancelShow = [this](ScreenBase* s) {
    // Kept layers were shown before this transition and are left alone; the arriving screen itself
    // is cancelled even if it is listed among them.
    if (s == _screenIn.Get() || !IsPersistent(s)) s->CancelShowScreen();
  };
  // Only the arriving side is cancelled; in IN_OUT the screen that was to
  // leave is left as it is.
  if (ScreenBase* in = _screenIn.Get()) in->ForEachLayer(true, cancelShow);
}
