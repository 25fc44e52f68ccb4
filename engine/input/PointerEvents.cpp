/*
 * Turns the primary pointer's state into mouse callbacks on scene objects. Each pass casts one
 * ray, derives the target objects from the collider it hits, then sends down, up, exit and enter
 * in that order by comparing with the targets remembered from earlier passes. Input must already
 * be updated for the frame, since button edges and position are read from it. Targets are kept as
 * handles and looked up again for each send.
 */
#include "engine/input/PointerEvents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

constexpr float kDefaultMaxDistance = 1000.0f;

struct State {
  PointerEvents::RaySource override;
  uint32_t layerMask = Physics::DEFAULT_RAYCAST_LAYERS;
  float maxDistance = kDefaultMaxDistance;
  bool enabled = true;
  Ref<Collider> hovered;
  std::vector<ObjectHandle> hoverTargets;
  std::vector<ObjectHandle> pressTargets;
};

// A function-local static is built on first use, so calls made during static initialisation find
// it ready.
State& S() {
  static State state;
  return state;
}

// The ray through the pointer, with how far it reaches and the layers it sees.
struct PointerRay {
  Ray ray;
  float distance;
  uint32_t mask;
};

// A replaced source uses the configured distance and mask alone. The camera path takes its reach
// from the clip planes, so near 1 and far 101 give 100, and narrows the mask by the culling
// layers.
std::optional<PointerRay> RayThrough(const State& s, const Vector2& p) {
  if (s.override) {
    std::optional<Ray> ray = s.override(p);
    if (!ray) return std::nullopt;
    return PointerRay{*ray, s.maxDistance, s.layerMask};
  }
  Camera* camera = Camera::main();
  if (!camera) return std::nullopt;
  const float reach = camera->farClipPlane() - camera->nearClipPlane();
  // Written as a negation so that a NaN reach is rejected along with zero and negative ones.
  if (!(reach > 0)) return std::nullopt;
  return PointerRay{camera->ScreenPointToRay({p.x, p.y, 0}), reach,
                    s.layerMask & static_cast<uint32_t>(camera->cullingMask())};
}

std::vector<ObjectHandle> TargetsOf(Collider* collider) {
  std::vector<ObjectHandle> targets;
  if (!collider) return targets;
  GameObject* own = collider->gameObject();
  targets.push_back(own->Handle());
  Rigidbody* body = collider->attachedRigidbody();
  if (body && body->gameObject() != own) targets.push_back(body->gameObject()->Handle());
  return targets;
}

bool Contains(const std::vector<ObjectHandle>& list, const ObjectHandle& h) {
  return std::find(list.begin(), list.end(), h) != list.end();
}

template <typename F>
void Send(const ObjectHandle& target, F&& call) {
  auto* go = dynamic_cast<GameObject*>(target.Get());
  if (!IsPresent(go) || !go->activeInHierarchy()) return;
  // Iterates over a copy because a callback may add or remove components. For the same reason the
  // object and behaviour are checked again before each call.
  const std::vector<Component*> components = go->components();
  for (Component* c : components) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && IsPresent(b) && IsPresent(go) && go->activeInHierarchy()) call(b);
  }
}

}  // namespace

ENGINE_STATIC_RESET("PointerEvents", [] { PointerEvents::Reset(); });

void PointerEvents::SetRaySource(RaySource source) { S().override = std::move(source); }

uint32_t PointerEvents::layerMask() { return S().layerMask; }
void PointerEvents::SetLayerMask(uint32_t mask) { S().layerMask = mask; }
float PointerEvents::maxDistance() { return S().maxDistance; }
void PointerEvents::SetMaxDistance(float distance) {
  // A rejected value leaves the previous distance in force.
  if (!std::isfinite(distance) || distance <= 0) {
    Log::Error("[PointerEvents] SetMaxDistance: the distance must be positive and finite");
    return;
  }
  S().maxDistance = distance;
}
bool PointerEvents::enabled() { return S().enabled; }
void PointerEvents::SetEnabled(bool enabled) { S().enabled = enabled; }
Collider* PointerEvents::hovered() { return S().hovered.Get(); }

void PointerEvents::Process() {
  State& s = S();
  // Stays null when disabled or when nothing is hit, so the code below still runs and sends the
  // exits that are due.
  Collider* hit = nullptr;
  // A mouse standing in for a finger is over nothing while no button is down.
  if (s.enabled && Input::mousePresent() && Input::pointerTouching()) {
    const Vector3 p = Input::mousePosition();
    if (std::optional<PointerRay> r = RayThrough(s, Vector2(p.x, p.y))) {
      RaycastHit h;
      if (Physics::Raycast(r->ray, h, r->distance, r->mask)) hit = h.collider;
    }
  }
  const std::vector<ObjectHandle> targets = TargetsOf(hit);

  if (Input::GetMouseButtonDown(0)) {
    s.pressTargets = targets;
    for (const ObjectHandle& t : targets) Send(t, [](Behaviour* b) { b->OnMouseDown(); });
  }
  // Handled after the press, so a click within one frame gets both calls. The list is emptied
  // before any callback runs.
  if (Input::GetMouseButtonUp(0)) {
    const std::vector<ObjectHandle> pressed = std::move(s.pressTargets);
    s.pressTargets.clear();
    for (const ObjectHandle& t : pressed) Send(t, [](Behaviour* b) { b->OnMouseUp(); });
  }

  // The new state is stored before the callbacks, so hovered() already answers for this pass
  // inside them. With previous {A, B} and targets {B, C}, A gets the exit, C the enter and B
  // neither.
  const std::vector<ObjectHandle> previous = std::move(s.hoverTargets);
  s.hoverTargets = targets;
  s.hovered = hit;
  for (const ObjectHandle& t : previous)
    if (!Contains(targets, t)) Send(t, [](Behaviour* b) { b->OnMouseExit(); });
  for (const ObjectHandle& t : targets)
    if (!Contains(previous, t)) Send(t, [](Behaviour* b) { b->OnMouseEnter(); });
}

void PointerEvents::Reset() { S() = State{}; }

}  // namespace engine
