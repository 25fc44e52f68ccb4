/*
 * Holds the settings of one group and marks the shared UiLayout dirty when a setter stores a value
 * or the component is switched on or off. The interaction check does not wait for the layout. It
 * reads the groups directly, from an object up through its parents.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::CanvasGroup) {
  t.Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha);
  t.Property("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable);
  t.Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts);
  t.Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups);
}

namespace engine::ui {

void CanvasGroup::SetAlpha(float alpha) {
  if (std::isnan(alpha)) return;  // a NaN alpha would poison every colour below
  _alpha = std::clamp(alpha, 0.0f, 1.0f);
  UiLayout::Get().MarkDirty();
}

void CanvasGroup::SetInteractable(bool value) {
  _interactable = value;
  UiLayout::Get().MarkDirty();
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
  _blocksRaycasts = value;
  UiLayout::Get().MarkDirty();
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
  _ignoreParentGroups = value;
  UiLayout::Get().MarkDirty();
}

void CanvasGroup::OnEnable() { UiLayout::Get().MarkDirty(); }
void CanvasGroup::OnDisable() { UiLayout::Get().MarkDirty(); }

// Climbs from the object to the root, skipping disabled groups, and returns true if nothing
// objects, also for a null object.
bool CanvasGroup::AllowsInteraction(const GameObject* object) {
  for (const GameObject* go = object; go;) {
    for (Component* c : go->components()) {
      auto* group = dynamic_cast<CanvasGroup*>(c);
      if (!group || !group->IsAlive() || !group->isActiveAndEnabled()) continue;
      // This test comes before the one for ignoring parents, so a group that is not interactable
      // blocks its controls even when it ignores the groups above.
      if (!group->interactable()) return false;
      if (group->ignoreParentGroups()) return true;
    }
    Transform* parent = go->transform()->parent();
    go = parent ? parent->gameObject() : nullptr;
  }
  return true;
}

}  // namespace engine::ui
