/*
 * Keeps one shared list of enabled dispatchers, whose front entry is current, and lets only that
 * one run its input module in Update. Enabling appends and disabling removes, so when the front
 * one goes, the next in the list takes over. The block flag sits beside the list, not in a
 * dispatcher, so it holds across such changes.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/StaticReset.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::EventSystem) {
  t.Property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold);
}

namespace engine::ui {

namespace {
struct Registry {
  std::vector<EventSystem*> systems;  // enabled ones; the first is current
  bool blockedEverywhere = false;
};
// Built on the first call, so it is ready even for code that runs during static initialisation.
Registry& R() {
  static Registry registry;
  return registry;
}
void Remove(EventSystem* es) {
  auto& v = R().systems;
  v.erase(std::remove(v.begin(), v.end(), es), v.end());
}
}  // namespace

ENGINE_STATIC_RESET("ui.EventSystem", [] { R() = Registry{}; });

EventSystem* EventSystem::current() {
  const auto& v = R().systems;
  return v.empty() ? nullptr : v.front();
}

void EventSystem::SetCurrent(EventSystem* eventSystem) {
  auto& v = R().systems;
  auto it = std::find(v.begin(), v.end(), eventSystem);
  if (it == v.end()) return;  // only an enabled dispatcher can be current
  // The others keep their order: with A, B, C enabled, choosing C gives C, A, B.
  v.erase(it);
  v.insert(v.begin(), eventSystem);
}

// This is the live list: enabling or disabling a dispatcher while looping over it can invalidate
// the iterators.
const std::vector<EventSystem*>& EventSystem::all() { return R().systems; }

void EventSystem::SetInputBlockedEverywhere(bool blocked) { R().blockedEverywhere = blocked; }
bool EventSystem::inputBlockedEverywhere() { return R().blockedEverywhere; }

BaseInputModule* EventSystem::currentInputModule() const {
  for (BaseInputModule* m : gameObject()->GetComponents<BaseInputModule>())
    if (m->isActiveAndEnabled()) return m;
  return nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  UiLayout::Get().RaycastAll(eventData.position, results);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  BaseInputModule* module = currentInputModule();
  return module && module->IsPointerOverGameObject(pointerId);
}

void EventSystem::Update() {
  if (current() != this) return;  // only the current dispatcher sends events
  BaseInputModule* module = currentInputModule();
  if (!module) return;
  if (inputBlockedEverywhere()) {
    module->DeactivateModule();  // pointers leave what they were over, once
    return;
  }
  module->Process();
}

void EventSystem::OnEnable() {
  auto& v = R().systems;
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void EventSystem::OnDisable() {
  // Pointers that were over something leave it; presses are dropped.
  if (BaseInputModule* module = currentInputModule()) module->DeactivateModule();
  Remove(this);
}

// The list holds raw pointers, so none may outlive its object; removing one that is already gone
// does nothing.
void EventSystem::OnDestroy() { Remove(this); }

}  // namespace engine::ui
