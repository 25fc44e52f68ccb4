/*
 * Holds the colour, tint and press-target state of a drawn UI object and reports changes to the
 * shared UiLayout. The setters store a value and mark the layout dirty, as does switching the
 * graphic on or off; nothing is redrawn on the spot.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::Graphic) {
  t.Property("color", &Graphic::color, &Graphic::SetColor);
  t.Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
}

namespace engine::ui {

void Graphic::SetColor(const Color& color) {
  _color = color;
  SetMeshDirty();
}

void Graphic::SetRaycastTarget(bool value) {
  _raycastTarget = value;
  UiLayout::Get().MarkDirty();
}

void Graphic::SetStateTint(const Color& tint) {
  _stateTint = tint;
  SetMeshDirty();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->canvas() : nullptr;
}

void Graphic::Awake() { RectTransform::Ensure(gameObject()); }
void Graphic::OnEnable() { UiLayout::Get().MarkDirty(); }
void Graphic::OnDisable() { UiLayout::Get().MarkDirty(); }

// Zero means no pass has drawn it. A graphic stamped in pass 7 reports false once passId() is 8.
bool Graphic::drawnLastFrame() const { return _drawnPass != 0 && _drawnPass == UiLayout::Get().passId(); }

void Graphic::SetMeshDirty() { UiLayout::Get().MarkDirty(); }

}  // namespace engine::ui
