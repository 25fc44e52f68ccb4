/*
 * Switches a jointed figure between animation and physics. Initialise gathers the bodies and
 * colliders below this object, and ToggleRagdoll flips them together with the animator, so Awake
 * has to call them in that order. Without an animator the toggle changes nothing.
 */
#include "gameplay/hazards/RagdollController.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/hazards/RagdollCollisionCheck.h"

ENGINE_REGISTER_TYPE(RagdollController) { t.Field("_animator", &RagdollController::_animator); }

void RagdollController::Awake() {
  Initialise();
  ToggleRagdoll(false);
}

void RagdollController::Initialise() {
  _bodies.clear();
  _colliders.clear();
  for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(true)) _bodies.emplace_back(body);
  for (engine::Collider* collider : GetComponentsInChildren<engine::Collider>(true)) {
    _colliders.emplace_back(collider);
    // Lets a limb's contact with shelving start the collapse once its collider is switched on.
    collider->gameObject()->AddComponent<RagdollCollisionCheck>();
  }
  // Joints put back limbs that drift far from their anchors.
  for (engine::CharacterJoint* joint : GetComponentsInChildren<engine::CharacterJoint>(true))
    joint->SetEnableProjection(true);
  if (!_animator.Get())
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + gameObject()->GetName() +
                       " has no _animator; the robot will not go limp");
}

void RagdollController::ToggleRagdoll(bool isActive) {
  engine::Animator* animator = _animator.Get();
  if (!animator) return;
  // Leaves the parent first, so that the freed limbs are not carried along by the forklift.
  // Toggling back does not restore the parent.
  if (isActive) transform()->SetParent(nullptr, true);
  // A running animator would keep writing the pose that physics should now decide.
  animator->SetEnabled(!isActive);
  for (const engine::Ref<engine::Rigidbody>& ref : _bodies) {
    if (engine::Rigidbody* body = ref.Get()) body->SetIsKinematic(!isActive);
  }
  for (const engine::Ref<engine::Collider>& ref : _colliders) {
    if (engine::Collider* collider = ref.Get()) collider->SetEnabled(isActive);
  }
  _isRagdoll = isActive;
}
