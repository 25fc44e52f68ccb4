#pragma once

#include "engine/core/Behaviour.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventHandlers.h"

// Tracks whether the pointer is held down on its UI element. The first
// instance of the run is released at every scene load.
class HoldDownDetect : public engine::Behaviour,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IPointerUpHandler {
  ENGINE_TYPE(HoldDownDetect, engine::Behaviour)

 public:
  bool _pHeldDown() const { return _heldDown; }

  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;

  static void ResetForTests();

 protected:
  void Awake() override;

 protected:
  bool _heldDown = false;

 private:
  void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
};
