/*
 * Adds each frame's elapsed seconds to the object's y angle, leaving x and z alone.
 */
#include "gameplay/frontend/RotateY.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_TYPE(RotateY) {}

void RotateY::Update() {
  engine::Transform* t = transform();
  engine::Vector3 euler = t->eulerAngles();
  euler.y += engine::Time::deltaTime();
  t->SetEulerAngles(euler);
}
