/*
 * Turns pointer events and interactability into one of four states and tints a target graphic to
 * match. The pointer hooks record flags, and ApplyState works the state out afresh from them, so
 * the setters and handled events finish by calling it. LateUpdate compares the current state with
 * the last one applied and repaints after a change that no hook reported.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

ENGINE_REGISTER_TYPE(engine::ui::Selectable) {
  t.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable);
  t.Property("transition", &Selectable::transition, &Selectable::SetTransition);
  t.Property(
      "targetGraphic", [](const Selectable& s) { return Ref<Graphic>(s.targetGraphic()); },
      [](Selectable& s, Ref<Graphic> g) { s.SetTargetGraphic(g.Get()); });
}
ENGINE_REGISTER_ENUM(engine::ui::ETransition, {{"NONE", engine::ui::ETransition::NONE},
                                              {"COLOR_TINT", engine::ui::ETransition::COLOR_TINT}});

namespace engine::ui {

void Selectable::SetInteractable(bool value) {
  _interactable = value;
  ApplyState();
}

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Selectable::SetTransition(ETransition transition) {
  _transition = transition;
  ApplyState();
}

void Selectable::SetColors(const ColorBlock& colors) {
  _colors = colors;
  ApplyState();
}

Graphic* Selectable::targetGraphic() const { return _targetGraphic.Get(); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
  // The old graphic would otherwise keep its last tint after it stops being the target. Setting
  // the same graphic again skips this reset.
  if (Graphic* old = _targetGraphic.Get(); old && old != graphic) old->SetStateTint(Color::White());
  _targetGraphic = graphic;
  ApplyState();
}

// The order of the tests is the priority: a control that is not interactable shows DISABLED even
// while held, and a press still shows PRESSED after the pointer has left, until the left button
// comes up.
ESelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return ESelectionState::DISABLED;
  if (_pointerDown) return ESelectionState::PRESSED;
  if (_pointerInside) return ESelectionState::HIGHLIGHTED;
  return ESelectionState::NORMAL;
}

void Selectable::ApplyState() {
  // Recorded before the early returns, so that LateUpdate does not call this again every frame
  // when there is no target or no tint.
  _shownState = currentSelectionState();
  Graphic* target = _targetGraphic.Get();
  if (!target) return;
  if (_transition != ETransition::COLOR_TINT || !isActiveAndEnabled()) {
    target->SetStateTint(Color::White());
    return;
  }
  Color c = _colors.normalColor;
  switch (_shownState) {
    case ESelectionState::HIGHLIGHTED: c = _colors.highlightedColor; break;
    case ESelectionState::PRESSED: c = _colors.pressedColor; break;
    case ESelectionState::DISABLED: c = _colors.disabledColor; break;
    case ESelectionState::NORMAL: break;
  }
  // The multiplier scales alpha too: the default disabled alpha of 0.5 with a multiplier of 2
  // gives 1.
  const float m = _colors.colorMultiplier;
  target->SetStateTint({c.r * m, c.g * m, c.b * m, c.a * m});
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != EInputButton::LEFT) return;
  _pointerDown = true;
  ApplyState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != EInputButton::LEFT) return;
  _pointerDown = false;
  ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData& /*eventData*/) {
  _pointerInside = true;
  ApplyState();
}

void Selectable::OnPointerExit(PointerEventData& /*eventData*/) {
  _pointerInside = false;
  ApplyState();
}

void Selectable::Awake() {
  // The graphic on the same object is the target unless one is set.
  if (!_targetGraphic) _targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
  // Without this, a control disabled in mid-press would come back as PRESSED when OnEnable applies
  // the state.
  _pointerDown = false;
  _pointerInside = false;
  if (Graphic* target = _targetGraphic.Get()) target->SetStateTint(Color::White());
}

// Group changes above do not notify the control; it checks once a frame.
void Selectable::LateUpdate() {
  if (currentSelectionState() != _shownState) ApplyState();
}

}  // namespace engine::ui
