#include "gameplay/hazards/OilSlick.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"

using GameDefines::GlobalDefines;

ENGINE_REGISTER_TYPE(OilSlick) {}

void OilSlick::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->CompareTag(GlobalDefines::TAG_FORKLIFT)) return;
  ForkLift* forkLift = other->GetComponent<ForkLift>();
  if (!forkLift) return;
  // Only a driving forklift slides: a parked one that spun could no longer
  // be picked for a path, and the level could not go on.
  const ForkLift::EState state = forkLift->_pState();
  if (state != ForkLift::EState::FOLLOW_PATH && state != ForkLift::EState::COLLECT_BOX) return;
  forkLift->SwitchState(ForkLift::EState::SPIN);
}
