#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {

class Graphic;

enum class ESelectionState { NORMAL, HIGHLIGHTED, PRESSED, DISABLED };
enum class ETransition { NONE, COLOR_TINT };

// Tints of a control's target graphic in each state.
struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

// A control the pointer can press. It reacts only while interactable and
// while every canvas group above it allows interaction; its target graphic
// shows its state. The pointer hooks can be overridden (call the base).
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  ENGINE_TYPE(Selectable, Behaviour)

 public:
  bool interactable() const { return _interactable; }
  void SetInteractable(bool value);
  // Interactable here and allowed by the groups above.
  bool IsInteractable() const;

  ETransition transition() const { return _transition; }
  void SetTransition(ETransition transition);
  const ColorBlock& colors() const { return _colors; }
  void SetColors(const ColorBlock& colors);
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* graphic);

  ESelectionState currentSelectionState() const;
  bool isPointerInside() const { return _pointerInside; }
  bool isPointerDown() const { return _pointerDown; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 protected:
  void ApplyState();

 private:
  bool _interactable = true;
  ETransition _transition = ETransition::COLOR_TINT;
  ColorBlock _colors;
  Ref<Graphic> _targetGraphic;
  bool _pointerInside = false;
  bool _pointerDown = false;
  ESelectionState _shownState = ESelectionState::NORMAL;
};

}  // namespace engine::ui
