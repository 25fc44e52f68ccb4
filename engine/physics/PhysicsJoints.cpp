// Cone-twist joints: built from the joint component's frame, taken down with
// their bodies, and projected back when a limb drifts from its anchor.
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_internal;

// The constraint leaves the world before it is freed, because the world holds a raw pointer to it.
// The captured frames are kept, so a rebuild restores the same rest pose.
void PhysicsWorld::RemoveJointConstraint(JointState& j) {
  if (!j.constraint) return;
  _world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.bodyA = j.bodyB = nullptr;
}

// Matches the body on either side of a joint. Marking the joint dirty lets ApplyJoints build it
// again once its bodies are available.
void PhysicsWorld::RemoveConstraintsOf(const Rigidbody* body) {
  for (JointState* j : _joints) {
    if (j->constraint && (j->bodyA == body || j->bodyB == body)) {
      RemoveJointConstraint(*j);
      j->dirty = true;
      _structureDirty = true;
    }
  }
}

// BuildJoint clears dirty only on success, so a joint that could not be built is tried again on
// the next call.
void PhysicsWorld::ApplyJoints() {
  for (JointState* j : _joints)
    if (j->dirty) BuildJoint(*j);
}

void PhysicsWorld::BuildJoint(JointState& j) {
  RemoveJointConstraint(j);
  CharacterJoint* joint = j.owner;
  Rigidbody* a = joint->GetComponent<Rigidbody>();
  if (!a || !a->_state->registered || !a->_state->inWorld) {
    // The warned flag limits the message to once per failure, as the attempt may repeat; it is
    // cleared when the bodies are usable again.
    if (!j.warned) Log::Warning("[CharacterJoint] " + joint->GetName() + " needs an active Rigidbody on its object");
    j.warned = true;
    return;
  }
  Rigidbody* connected = joint->connectedBody();
  if (connected == a) {
    if (!j.warned) Log::Error("[CharacterJoint] " + joint->GetName() + " is connected to its own body");
    j.warned = true;
    return;
  }
  if (connected && (!connected->_state->registered || !connected->_state->inWorld)) return;  // waits for it
  j.warned = false;
  BodyState& sa = *a->_state;
  // The simulation frame sits at the centre of mass, so shifting by -com gives the transform's
  // pose. An unrotated body simulated at (0,5,0) with com (0,1,0) has its pose at (0,4,0).
  const btTransform poseA = sa.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-sa.com));
  // With no connected body the identity stays, so side B's frame is expressed in world space.
  btTransform poseB = btTransform::getIdentity();
  if (connected) {
    BodyState& sb = *connected->_state;
    poseB = sb.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-sb.com));
  }
  // Captured once: taking the frames again on a rebuild would make the limb's current bend the new
  // rest pose.
  if (!j.framesValid) {
    // The joint's frame in the world now: x along the twist axis, y along
    // the swing axis. The connected side's frame is turned to the middle of
    // the twist range, so the symmetric library limit covers low..high.
    const Transform* t = joint->transform();
    const Vector3 x = glm::normalize(t->TransformDirection(joint->axis()));
    Vector3 z = glm::cross(x, t->TransformDirection(joint->swingAxis()));
    // A swing axis parallel to the twist axis gives a zero cross product. Up replaces it, or Right
    // when x is itself nearly vertical.
    if (glm::length(z) < 1e-6f) z = glm::cross(x, std::abs(x.y) < 0.9f ? Vec3::Up : Vec3::Right);
    z = glm::normalize(z);
    const Vector3 y = glm::cross(z, x);
    // The constructor takes its values row by row, so the three axes end up as columns.
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform frame(basis, ToBt(t->TransformPoint(joint->anchor())));
    // Limits of -20 and 70 degrees give a middle of 25 and, further down, a span of 45 to each
    // side.
    const float mid = glm::radians(0.5f * (joint->lowTwistLimit() + joint->highTwistLimit()));
    const btTransform twisted = frame * btTransform(btQuaternion(btVector3(1, 0, 0), mid));
    j.frameInPoseA = poseA.inverse() * frame;
    j.frameInPoseB = poseB.inverse() * twisted;
    j.framesValid = true;
  }
  // The library wants frames relative to the centre of mass. Converting from the pose at each
  // build keeps the anchor in place when com changes: an anchor at height 3 with com at height 1
  // becomes 2.
  const btTransform frameA = btTransform(btQuaternion::getIdentity(), ToBt(-sa.com)) * j.frameInPoseA;
  btTransform frameB = j.frameInPoseB;
  if (connected) frameB = btTransform(btQuaternion::getIdentity(), ToBt(-connected->_state->com)) * frameB;
  btRigidBody& rbB = connected ? *connected->_state->body : btTypedConstraint::getFixedBody();
  j.constraint = std::make_unique<btConeTwistConstraint>(*sa.body, rbB, frameA, frameB);
  const float span = glm::radians(0.5f * std::abs(joint->highTwistLimit() - joint->lowTwistLimit()));
  // The library's first swing span turns about the frame's z, the second about y.
  j.constraint->setLimit(glm::radians(std::abs(joint->swing2Limit())), glm::radians(std::abs(joint->swing1Limit())),
                         span);
  // The second argument switches collisions between the linked bodies off, hence the negation.
  _world->addConstraint(j.constraint.get(), !joint->enableCollision());
  j.bodyA = a;
  j.bodyB = connected;
  j.dirty = false;
}

// Moves only the joint's own body, and only by translation; rotation and velocities stay. Joints
// run in list order, so a later one measures from where an earlier one put a shared body.
void PhysicsWorld::ProjectJoints() {
  for (JointState* j : _joints) {
    if (!j->constraint || !j->owner->enableProjection()) continue;
    btRigidBody& a = *j->bodyA->_state->body;
    // Taken from the constraint because bodyB is null for a joint fixed to the world.
    const btRigidBody& b = j->constraint->getRigidBodyB();
    const btVector3 anchorA = a.getWorldTransform() * j->constraint->getAFrame().getOrigin();
    const btVector3 anchorB = b.getWorldTransform() * j->constraint->getBFrame().getOrigin();
    const btVector3 error = anchorB - anchorA;
    // Past the tolerance the whole error is removed, not just the excess: with a distance of 0.1,
    // a drift of 0.3 moves the body by 0.3.
    if (error.length() <= j->owner->projectionDistance()) continue;
    btTransform t = a.getWorldTransform();
    t.setOrigin(t.getOrigin() + error);
    a.setWorldTransform(t);
    // The interpolation transform moves too, so interpolated poses do not start from the old
    // place.
    a.setInterpolationWorldTransform(t);
  }
}

}  // namespace engine
