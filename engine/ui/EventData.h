#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine::ui {

class Graphic;

enum class EInputButton { LEFT, RIGHT, MIDDLE };

// What a pointer hit: the topmost raycast target under it.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<Graphic> graphic;
  Vector2 screenPosition{0, 0};
  int sortingOrder = 0;
  int depth = 0;

  bool IsValid() const { return static_cast<bool>(gameObject); }
  void Clear() { *this = RaycastResult{}; }
};

// Passed to every event handler; `Use` marks the event as handled.
struct BaseEventData {
  bool used = false;
  void Use() { used = true; }
  void Reset() { used = false; }
};

// The state of one pointer (a finger, or a mouse button) as the event
// system tracks it between its press and its release.
struct PointerEventData : BaseEventData {
  int pointerId = -1;  // a finger id, or -1 / -2 / -3 for the mouse buttons
  EInputButton button = EInputButton::LEFT;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  Vector2 scrollDelta{0, 0};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;    // the object the pointer is over
  Ref<GameObject> pointerPress;    // the object that took the press
  Ref<GameObject> rawPointerPress; // the object under the press, handler or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;     // the object that takes drag events
  std::vector<Ref<GameObject>> hovered;  // pointerEnter and its ancestors that got an enter
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

}  // namespace engine::ui
