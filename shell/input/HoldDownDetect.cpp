/*
 * Keeps a held flag that pointer down sets and that pointer up, or a scene load for the subscribed
 * instance, clears.
 */
#include "shell/input/HoldDownDetect.h"

#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(HoldDownDetect) {}

namespace {
// Some instance has subscribed to scene loads.
bool sSubscribed = false;
}  // namespace

ENGINE_STATIC_RESET("HoldDownDetect", [] { HoldDownDetect::ResetForTests(); });

void HoldDownDetect::ResetForTests() { sSubscribed = false; }

void HoldDownDetect::Awake() {
  // Later instances return here, so in this class only pointer up clears their flag.
  if (sSubscribed) return;
  sSubscribed = true;
  engine::SceneManager::sceneLoaded().Add<&HoldDownDetect::OnSceneLoaded>(this);
}

void HoldDownDetect::OnPointerDown(engine::ui::PointerEventData& /*eventData*/) { _heldDown = true; }

void HoldDownDetect::OnPointerUp(engine::ui::PointerEventData& /*eventData*/) { _heldDown = false; }

void HoldDownDetect::OnSceneLoaded(engine::Scene* /*scene*/, engine::LoadSceneMode /*mode*/) { _heldDown = false; }
