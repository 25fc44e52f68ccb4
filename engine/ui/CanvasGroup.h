#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// Settings shared by everything below an object: an alpha that multiplies
// the colours (a panel fades as one), whether its controls react, and
// whether its graphics take pointer presses at all (a group that does not
// block lets presses through to what lies under it). Groups multiply down
// the tree unless one ignores its parents.
class CanvasGroup : public Behaviour {
  ENGINE_TYPE(CanvasGroup, Behaviour)

 public:
  float alpha() const { return _alpha; }
  void SetAlpha(float alpha);
  bool interactable() const { return _interactable; }
  void SetInteractable(bool value);
  bool blocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool value);
  bool ignoreParentGroups() const { return _ignoreParentGroups; }
  void SetIgnoreParentGroups(bool value);

  // Whether the groups above and on `object` let its controls react.
  static bool AllowsInteraction(const GameObject* object);

  void OnEnable() override;
  void OnDisable() override;

 private:
  float _alpha = 1.0f;
  bool _interactable = true;
  bool _blocksRaycasts = true;
  bool _ignoreParentGroups = false;
};

}  // namespace engine::ui
