/*
 * Copies pose and lens between a camera and a plain value, and mixes two such values. CameraBlend
 * calls Lerp and then CopyTo at each update.
 */
#include "foundation/camera/CameraState.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

ENGINE_REGISTER_STRUCT(VeltoEngine::CameraState) {
  using S = VeltoEngine::CameraState;
  t.Field("_position", &S::_position);
  t.Field("_rotation", &S::_rotation);
  t.Field("_nearClip", &S::_nearClip);
  t.Field("_farClip", &S::_farClip);
  t.Field("_fieldOfView", &S::_fieldOfView);
}

namespace VeltoEngine {

void CameraState::CopyFrom(const engine::Camera& camera) {
  const engine::Transform* t = camera.transform();
  // Without a transform the pose keeps its earlier value while the lens is still replaced.
  if (t) {
    _position = t->position();
    _rotation = t->rotation();
  }
  _nearClip = camera.nearClipPlane();
  _farClip = camera.farClipPlane();
  _fieldOfView = camera.fieldOfView();
}

void CameraState::CopyTo(engine::Camera& camera) const {
  if (engine::Transform* t = camera.transform()) {
    t->SetPosition(_position);
    t->SetRotation(_rotation);
  }
  camera.SetNearClipPlane(_nearClip);
  camera.SetFarClipPlane(_farClip);
  camera.SetFieldOfView(_fieldOfView);
}

void CameraState::Lerp(const CameraState& startState, const CameraState& endState, float t) {
  // Negated so that a NaN, for which t >= 0 is false, also becomes 0.
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // Each field is computed from the same field of the inputs alone, so either input may be this
  // object.
  _position = startState._position + (endState._position - startState._position) * t;
  _rotation = glm::slerp(startState._rotation, endState._rotation, t);
  _nearClip = startState._nearClip + (endState._nearClip - startState._nearClip) * t;
  _farClip = startState._farClip + (endState._farClip - startState._farClip) * t;
  // From 60 to 40 degrees at t = 0.25 this gives 60 + (-20) * 0.25 = 55.
  _fieldOfView = startState._fieldOfView + (endState._fieldOfView - startState._fieldOfView) * t;
}

}  // namespace VeltoEngine
