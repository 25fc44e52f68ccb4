/*
 * Moves a fork's local position in a straight line towards its upper or lower end point while a
 * key is held, and moves the mast by the same step length towards its own end points. Whether the
 * mast may move is worked out once per physics step, from the fork's height before that step's
 * movement, so both keys act on the same answer. With no fork set nothing moves; with no mast set
 * the fork moves alone.
 */
#include "gameplay/prototype/ForkController.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

ENGINE_REGISTER_TYPE(ForkController) {
  t.Field("fork", &ForkController::fork);
  t.Field("mast", &ForkController::mast);
  t.Field("speedTranslate", &ForkController::speedTranslate);
  t.Field("maxY", &ForkController::maxY);
  t.Field("minY", &ForkController::minY);
  t.Field("maxYmast", &ForkController::maxYmast);
  t.Field("minYmast", &ForkController::minYmast);
  t.Field("mastMoveTrue", &ForkController::mastMoveTrue);
}

namespace {

// `from` moved towards `to` by at most `step`, never past it.
engine::Vector3 MoveTowards(const engine::Vector3& from, const engine::Vector3& to, float step) {
  const engine::Vector3 delta = to - from;
  const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  // Returning the target itself ends the move exactly there and keeps a zero distance out of the
  // division below.
  if (distance <= step || distance == 0) return to;
  return from + delta / distance * step;
}

}  // namespace

void ForkController::FixedUpdate() {
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + (mastMoveTrue ? "True" : "False"));
  engine::Transform* forkTransform = fork.Get();
  if (!forkTransform) return;
  engine::Transform* mastTransform = mast.Get();
  const float y = forkTransform->localPosition().y;
  // Both bounds are strict: with maxYmast.y at 2 and maxY.y at 3, the mast may move at fork height
  // 2.5 but not at 2 or 3.
  mastMoveTrue = y > maxYmast.y && y < maxY.y;
  const float step = speedTranslate * engine::Time::deltaTime();
  if (engine::Input::GetKey(engine::EKeyCode::PAGE_UP)) {
    forkTransform->SetLocalPosition(MoveTowards(forkTransform->localPosition(), maxY, step));
    if (mastMoveTrue && mastTransform)
      mastTransform->SetLocalPosition(MoveTowards(mastTransform->localPosition(), maxYmast, step));
  }
  if (engine::Input::GetKey(engine::EKeyCode::PAGE_DOWN)) {
    forkTransform->SetLocalPosition(MoveTowards(forkTransform->localPosition(), minY, step));
    if (mastMoveTrue && mastTransform)
      mastTransform->SetLocalPosition(MoveTowards(mastTransform->localPosition(), minYmast, step));
  }
}
