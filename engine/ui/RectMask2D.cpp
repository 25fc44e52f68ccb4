/*
 * Stores a mask's softness and marks the UI layout dirty whenever that value is set or the
 * component is switched on or off.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::RectMask2D) {
  t.Property("softness", &RectMask2D::softness, &RectMask2D::SetSoftness);
}

namespace engine::ui {

void RectMask2D::SetSoftness(Vector2 softness) {
  // Negative components become 0, so (-3, 5) is stored as (0, 5).
  _softness = glm::max(softness, Vector2(0, 0));
  UiLayout::Get().MarkDirty();
}

void RectMask2D::Awake() { RectTransform::Ensure(gameObject()); }
void RectMask2D::OnEnable() { UiLayout::Get().MarkDirty(); }
void RectMask2D::OnDisable() { UiLayout::Get().MarkDirty(); }

}  // namespace engine::ui
