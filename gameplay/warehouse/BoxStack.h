#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

class Box;
class ForkLift;

// One stack of boxes on shelving. A pass of the finger over it while a path
// is drawn marks one box for pickup; forklifts passing by take the highest
// marked box of their colour.
class BoxStack final : public engine::Behaviour {
  ENGINE_TYPE(BoxStack, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[BoxStack] ";
  static constexpr float MARK_FOR_PICKUP_COOLDOWN = 0.5f;

  void Awake() override;
  void OnMouseEnter() override;
  void OnMouseExit() override;

  void MarkBoxForPickup(Box* box);
  // The highest marked box of the forklift's colour, taken off the marked list.
  Box* GetTopBox(const ForkLift* forkLift);
  bool CheckLastBox();
  void MarkBoxForFtue();
  void UnMarkBoxForFtue();

  bool _pStackHasBoxMarkedForPickup() const { return !_boxesMarkedForPickup.empty(); }
  // Lowest first.
  const std::vector<engine::Ref<Box>>& _pBoxes() const { return _boxes; }
  // Highest first.
  const std::vector<engine::Ref<Box>>& _pBoxesMarkedForPickup() const { return _boxesMarkedForPickup; }

  engine::Ref<engine::GameObject> _stackMarker;

 private:
  std::vector<engine::Ref<Box>> _boxes;
  std::vector<engine::Ref<Box>> _boxesMarkedForPickup;
  bool _hasMarkedBoxForPickup = false;
  float _markForPickupTime = 0;
  engine::Ref<Box> _lastBoxInStack;
};
