// A screen's layers, its navigation helpers and its static helpers.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/jobs/JobCounter.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenBase.h"
#include "shell/screens/ScreenFacade.h"
#include "shell/screens/ScreenFlow.h"

namespace {
bool Contains(const std::vector<engine::Ref<ScreenBase>>& list, const ScreenBase* screen) {
  return std::any_of(list.begin(), list.end(), [screen](const engine::Ref<ScreenBase>& r) { return r.Get() == screen; });
}
}  // namespace

// Adding the same layer twice leaves one entry, but the call still shows it if this screen is
// showing and the layer is not.
void ScreenBase::AddLayer(ScreenBase* layer) {
  if (!engine::IsPresent(layer)) return;
  if (!_layers) _layers = std::make_unique<std::vector<engine::Ref<ScreenBase>>>();
  if (!Contains(*_layers, layer)) _layers->push_back(layer);
  // The layer joins this screen's own flow. When this screen is hidden, the layer is only recorded
  // here and not shown.
  if (_isShowing && !layer->_isShowing) layer->ShowScreen(_screenFlow, false, {});
}

void ScreenBase::RemoveLayer(ScreenBase* layer) {
  if (!engine::IsPresent(layer) || !_layers || !Contains(*_layers, layer)) return;
  if (_isShowing && layer->_isShowing) layer->ExitScreen(false, false, {});
  // The erase searches by pointer again and holds no iterator across ExitScreen, so it still works
  // if the exit changed the list.
  std::erase_if(*_layers, [layer](const engine::Ref<ScreenBase>& r) { return r.Get() == layer; });
}

void ScreenBase::RemoveAllLayers() {
  if (!_layers) return;
  if (_isShowing) {
    // ExitScreen may lead to code that edits _layers, so the loop walks a copy.
    const std::vector<engine::Ref<ScreenBase>> layers = *_layers;
    for (const engine::Ref<ScreenBase>& layer : layers)
      if (layer && layer->_isShowing) layer->ExitScreen(false, false, {});
  }
  // The list object itself stays allocated, so _layers is empty from here on, not null.
  _layers->clear();
}

// No difference is worked out between the old and new sets: a showing layer that is in both is
// told to exit before it is added again. Null and repeated entries are dropped by AddLayer.
void ScreenBase::SetLayers(const std::vector<ScreenBase*>& layers) {
  RemoveAllLayers();
  for (ScreenBase* layer : layers) AddLayer(layer);
}

// layerMatch filters the layers only; with includeSelf this screen gets the action whatever the
// predicate would say.
void ScreenBase::ForEachLayer(bool includeSelf, const DScreenAction& action, const DScreenPredicate& layerMatch) {
  if (!action) return;
  if (includeSelf) action(this);
  if (!_layers) return;
  // The copy is taken after action(this), so layers which that call adds are visited, while layers
  // added by the later calls are not.
  const std::vector<engine::Ref<ScreenBase>> layers = *_layers;
  for (const engine::Ref<ScreenBase>& layer : layers)
    if (layer && (!layerMatch || layerMatch(layer.Get()))) action(layer.Get());
}

// Starts the action on the chosen screens without waiting for one to finish before the next. A
// null result means that nothing is left to wait for, not that the call failed.
std::shared_ptr<VeltoEngine::JobCounter> ScreenBase::ForEachLayerAsync(bool includeSelf,
                                                                       const DAsyncScreenAction& asyncAction,
                                                                       DCallback onComplete,
                                                                       const DScreenPredicate& layerMatch) {
  if (!asyncAction) {
    if (onComplete) onComplete();
    return nullptr;
  }
  auto counter = std::make_shared<VeltoEngine::JobCounter>(std::move(onComplete));
  counter->BeginJob();  // the guard: the batch cannot end while it is being started
  // The screens are gathered before the first action starts, so an action that edits _layers
  // cannot disturb the loop.
  std::vector<ScreenBase*> screens;
  if (includeSelf) screens.push_back(this);
  if (_layers)
    for (const engine::Ref<ScreenBase>& layer : *_layers)
      if (layer && (!layerMatch || layerMatch(layer.Get()))) screens.push_back(layer.Get());
  for (ScreenBase* screen : screens) {
    counter->BeginJob();
    // Each job ends once, however often its done call is made.
    auto ended = std::make_shared<bool>(false);
    // The done call holds a share of the counter, so the batch lives on even if the caller drops
    // the returned pointer.
    asyncAction(screen, [counter, ended] {
      if (*ended) return;
      *ended = true;
      counter->EndJob();
    });
  }
  // Releases the guard. With this screen and two layers there are four jobs; if all three actions
  // finish inside the loop, this is the call that ends the batch.
  counter->EndJob();
  return counter->_pHasJobs() ? counter : nullptr;
}

// Without a predicate the first candidate wins: this screen if included, otherwise the front
// layer. With one, this screen is tested before the layers, which follow in list order.
ScreenBase* ScreenBase::FindLayer(bool includeSelf, const DScreenPredicate& pred) {
  if (!pred) {
    if (includeSelf) return this;
    if (_layers && !_layers->empty()) return _layers->front().Get();
    return nullptr;
  }
  if (includeSelf && pred(this)) return this;
  if (_layers)
    for (const engine::Ref<ScreenBase>& layer : *_layers)
      if (layer && pred(layer.Get())) return layer.Get();
  return nullptr;
}

// With no flow to ask, the request is logged and dropped, and onComplete is not called.
// NavigateBack and EndFlow do the same.
void ScreenBase::Navigate(ScreenBase* nextScreen, bool doClearHistory, bool doAddCurrentScreenToHistory,
                          DCallback onComplete) {
  if (!_screenFlowForNavigateEndFlow) {
    engine::Log::Error(_pScreenName() + ": Navigate: Null _screenFlowForNavigateEndFlow");
    return;
  }
  _screenFlowForNavigateEndFlow->ShowScreen(nextScreen, doClearHistory, doAddCurrentScreenToHistory,
                                            std::move(onComplete));
}

void ScreenBase::NavigateBack(DCallback onComplete) {
  if (!_screenFlowForNavigateEndFlow) {
    engine::Log::Error(_pScreenName() + ": NavigateBack: Null _screenFlowForNavigateEndFlow");
    return;
  }
  _screenFlowForNavigateEndFlow->ShowPreviousScreen(std::move(onComplete));
}

void ScreenBase::EndFlow(DCallback onComplete) {
  if (!_screenFlowForNavigateEndFlow) {
    engine::Log::Error(_pScreenName() + ": EndFlow: Null _screenFlowForNavigateEndFlow");
    return;
  }
  _screenFlowForNavigateEndFlow->End(std::move(onComplete));
}

// The popup gets a flow of its own, so this screen's flow is left alone. Without a facade neither
// callback runs.
bool ScreenBase::ShowPopupOverlay(ScreenBase* popupOverlay, DCallback onShowComplete, DCallback onPopupOverlayEnd) {
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  if (!facade) {
    engine::Log::Error("ScreenBase: ShowPopupOverlay: No ScreenFacade");
    return false;
  }
  return facade->ShowPopupOverlay(popupOverlay, std::move(onShowComplete), std::move(onPopupOverlayEnd));
}

// Treats the colours as a ring: n colours make n equal bands, and the last blends back into the
// first. With four colours and 0.6, bands 0 and 1 are passed, band 2 is chosen and t is 0.1 /
// 0.25, so the result lies 40% of the way from colour 2 to colour 3.
engine::Color ScreenBase::GetColourFromArray(const std::vector<engine::Color>& colours, float decimalProgress) {
  if (colours.size() < 2) {
    engine::Log::Info("ScreenBase: Must have at least 2 colours in order to use 'getColourFromArray'!");
    return engine::Color::White();
  }
  const size_t n = colours.size();
  const float width = 1.0f / static_cast<float>(n);
  for (size_t i = 0; i < n; ++i) {
    // A value on a boundary belongs to the next band: 0.25 with four colours gives band 1 with t
    // at 0, which is exactly colour 1.
    if (static_cast<float>(i + 1) * width <= decimalProgress) continue;
    const float t = std::fmod(decimalProgress, width) / width;
    const engine::Color& a = colours[i];
    const engine::Color& b = colours[(i + 1) % n];
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  return engine::Color::White();
}

// Puts a blank before each later character that has no separate upper-case form, so "playerHP2"
// becomes "Player H P 2".
std::string ScreenBase::formatCamelCaseForDebug(std::string_view camelCase) {
  std::string out;
  for (size_t i = 0; i < camelCase.size(); ++i) {
    // std::toupper is undefined for negative values other than EOF, which a plain char can hold.
    const unsigned char c = static_cast<unsigned char>(camelCase[i]);
    if (i == 0) {
      out += static_cast<char>(std::toupper(c));
      continue;
    }
    // Capitals, digits, blanks and signs equal their own upper-case form.
    if (std::toupper(c) == c) out += ' ';
    out += static_cast<char>(c);
  }
  return out;
}
