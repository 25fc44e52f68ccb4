#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/math/Math.h"
#include "engine/math/Ray.h"

namespace engine {

class Collider;

// Pointer callbacks on colliders. Every frame, after the input is read, a
// ray from the main camera through the primary pointer finds the closest
// collider within the camera's clip range, on the camera's culling layers
// and the event layer mask (triggers as Physics::queriesHitTriggers says);
// its object and,
// when different, its body's object are the pointer's targets:
// - OnMouseEnter when an object becomes a target, OnMouseExit when it stops;
// - OnMouseDown to the targets when button 0 goes down;
// - OnMouseUp to the objects that got OnMouseDown, when button 0 goes up,
//   wherever the pointer is then.
// Enter and exit keep coming while the button is held (dragging over).
// When the mouse stands in for a finger (Input::SetMouseIsFinger), the
// pointer has no targets while button 0 is up: moving it enters nothing,
// and lifting it is an exit.
class PointerEvents {
 public:
  // Turns a screen point (pixels, origin bottom-left) into a world ray;
  // empty when there is no camera.
  using RaySource = std::function<std::optional<Ray>(Vector2 screenPoint)>;

  // Replaces the main camera's ray until the next reset (tests, tools);
  // an empty source goes back to the main camera.
  static void SetRaySource(RaySource source);

  // Layers the pointer can hit (all but "ignore raycast" by default).
  static uint32_t layerMask();
  static void SetLayerMask(uint32_t mask);
  // How far a replaced ray source's rays reach (the camera's reach its clip range).
  static float maxDistance();
  static void SetMaxDistance(float distance);
  static bool enabled();
  static void SetEnabled(bool enabled);

  // The collider under the pointer after the last pass (null when none).
  static Collider* hovered();

  // One pass; the Input stage runs it after reading the input.
  static void Process();
  static void Reset();
};

}  // namespace engine
