#pragma once

// A snapshot of a camera's pose and lens that can be copied from and to a
// camera and blended.

#include "engine/math/Math.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {
class Camera;
}

namespace VeltoEngine {

class CameraState {
  ENGINE_STRUCT(CameraState)

  CameraState() = default;
  CameraState(const CameraState& other) = default;
  CameraState& operator=(const CameraState& other) = default;
  // Also an implicit conversion from a camera.
  CameraState(const engine::Camera& camera) { CopyFrom(camera); }  // NOLINT(google-explicit-constructor)

  void CopyFrom(const CameraState& state) { *this = state; }
  // World position and rotation, near and far clipping distances, vertical
  // field of view in degrees.
  void CopyFrom(const engine::Camera& camera);
  // Writes the position, then the rotation, near, far and field of view.
  void CopyTo(engine::Camera& camera) const;
  // This state becomes the blend of the two at t limited to [0, 1] (a NaN
  // counts as 0): position and lens linearly, rotation spherically.
  void Lerp(const CameraState& startState, const CameraState& endState, float t);

  const engine::Vector3& _pPosition() const { return _position; }
  void Set_pPosition(const engine::Vector3& position) { _position = position; }
  const engine::Quaternion& _pRotation() const { return _rotation; }
  void Set_pRotation(const engine::Quaternion& rotation) { _rotation = rotation; }
  float _pNearClip() const { return _nearClip; }
  void Set_pNearClip(float nearClip) { _nearClip = nearClip; }
  float _pFarClip() const { return _farClip; }
  void Set_pFarClip(float farClip) { _farClip = farClip; }
  float _pFieldOfView() const { return _fieldOfView; }
  void Set_pFieldOfView(float fieldOfView) { _fieldOfView = fieldOfView; }

 private:
  engine::Vector3 _position{0, 0, 0};
  engine::Quaternion _rotation{1, 0, 0, 0};
  float _nearClip = 0.3f;
  float _farClip = 1000.0f;
  float _fieldOfView = 60.0f;
};

}  // namespace VeltoEngine
