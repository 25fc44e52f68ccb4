#pragma once

// The support rays of a level's resting boxes for a plain-Bullet replay:
// every box whose collider is still a trigger casts one ray straight down at
// each physics step (its FixedUpdate), from half a unit above its position.

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/warehouse/Box.h"

#include "bench/support/RecordedBodies.h"

namespace bench {

// Records the rays the resting boxes will cast at each step of the coming frame.
inline void AddSupportRays(BodyRecorder& recorder) {
  const uint32_t mask = ~(1u << Box::SUPPORT_RAY_IGNORED_LAYER);
  for (Box* box : engine::FindObjectsOfType<Box>()) {
    if (!box->isActiveAndEnabled()) continue;
    engine::Collider* collider = box->GetComponent<engine::Collider>();
    if (!collider || !collider->isTrigger()) continue;
    const engine::Vector3 from = box->transform()->position() + engine::Vector3(0, 0.5f, 0);
    recorder.AddRay(collider->attachedRigidbody(), from, from + engine::Vector3(0, -Box::SUPPORT_RAY_LENGTH, 0), mask);
  }
}

}  // namespace bench
