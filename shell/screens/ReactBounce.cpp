/*
 * Bounce sets a clock that Update runs down to zero, scaling the object from an elastic curve read
 * backwards. Scales are multiples of the one recorded in Start, so repeated bounces do not
 * compound.
 */
#include "shell/screens/ReactBounce.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "foundation/easing/EasingFunction.h"
#include "shell/haptics/HapticManager.h"

ENGINE_REGISTER_TYPE(ReactBounce) {
  t.Field("animSpeed", &ReactBounce::animSpeed);
  t.Field("bypassHorizontal", &ReactBounce::bypassHorizontal);
}

void ReactBounce::Start() {
  baseScale = transform()->localScale();
  baseLocalPosition = transform()->localPosition();
}

void ReactBounce::Bounce(float animFrac, bool addHaptic) {
  reactAnimTime = animFrac;
  if (addHaptic)
    VeltoEngine::HapticManager::DoHaptic(animFrac < 1.0f ? VeltoEngine::HapticManager::eHapticType::MEDIUM_IMPACT
                                                         : VeltoEngine::HapticManager::eHapticType::HEAVY_IMPACT);
}

void ReactBounce::Update() {
  if (reactAnimTime <= 0.0f) {
    reactAnimTime = 0.0f;
    return;
  }
  const float e = EasingFunction::EaseInElastic(1.0f, 0.0f, reactAnimTime);
  // The curve value 0 gives 0.618 and 1 gives the full scale. The absolute value stops an elastic
  // swing from mirroring the object.
  const float s = std::fabs(0.382f * e + 0.618f);
  if (bypassHorizontal) {
    // Only y bounces; x and z keep their current values.
    const engine::Vector3 current = transform()->localScale();
    transform()->SetLocalScale(engine::Vector3{current.x, s * baseScale.y, current.z});
  } else {
    transform()->SetLocalScale(baseScale * s);
  }
  // At animSpeed 2 a full bounce lasts half a second.
  reactAnimTime -= engine::Time::deltaTime() * animSpeed;
}
