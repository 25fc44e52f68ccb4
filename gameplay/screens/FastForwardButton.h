#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/EventHandlers.h"

// The in-game fast-forward button: while the pointer is held down on it the
// game runs at three times its speed. The held state is applied at the next
// physics step; a level that ends puts the speed back to normal even while
// the button is still held.
class FastForwardButton final : public engine::Behaviour,
                                public engine::ui::IPointerDownHandler,
                                public engine::ui::IPointerUpHandler {
  ENGINE_TYPE(FastForwardButton, engine::Behaviour)

 public:
  static constexpr float FAST_TIME_SCALE = 3.0f;

  bool _pHeldDown() const { return _heldDown; }
  void ForceReset();

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;

 private:
  bool _heldDown = false;
  bool prevHeldDownState = false;
};
