#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/render/Plane.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Screen.h"

namespace engine {

class PostEffect;
class RenderTexture;

enum class ECameraClearFlags { SKYBOX, SOLID_COLOR, DEPTH, NOTHING };  // SKYBOX clears to the background colour
enum class EDepthTextureMode { NONE = 0, DEPTH = 1 };

// A view into the world. The camera looks along its transform's +z with +y
// up; the world is left-handed, and this is the one place that maps it to
// the screen: right is +x on screen, up is +y, depth grows along +z.
// Screen points are pixels from the bottom-left corner of the screen (or of
// the target texture); viewport points are 0..1 over the camera's rect; the
// z of both is the distance in world units in front of the camera.
class Camera final : public Behaviour {
  ENGINE_TYPE(Camera, Behaviour)

 public:
  Camera() = default;
  ~Camera() override;

  // The enabled camera tagged "MainCamera", else the first enabled camera,
  // else nullptr.
  static Camera* main();
  static const std::vector<Camera*>& allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  float fieldOfView() const { return _fieldOfView; }  // vertical, degrees
  void SetFieldOfView(float degrees);
  float nearClipPlane() const { return _near; }
  float farClipPlane() const { return _far; }
  void SetNearClipPlane(float distance);
  void SetFarClipPlane(float distance);
  bool orthographic() const { return _orthographic; }
  void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
  float orthographicSize() const { return _orthographicSize; }  // half the visible height
  void SetOrthographicSize(float size);

  ECameraClearFlags clearFlags() const { return _clearFlags; }
  void SetClearFlags(ECameraClearFlags flags) { _clearFlags = flags; }
  const Color& backgroundColor() const { return _backgroundColor; }
  void SetBackgroundColor(const Color& c) { _backgroundColor = c; }
  // Cameras draw in increasing depth order.
  float depth() const { return _depth; }
  void SetDepth(float depth) { _depth = depth; }
  int cullingMask() const { return _cullingMask; }
  void SetCullingMask(int mask) { _cullingMask = mask; }
  // Kept for code that asks for a depth texture: the camera's post effect
  // always gets one with its source image (_CameraDepthTexture).
  EDepthTextureMode depthTextureMode() const { return _depthTextureMode; }
  void SetDepthTextureMode(EDepthTextureMode mode) { _depthTextureMode = mode; }

  // The part of the target drawn to, normalised (0, 0, 1, 1: all of it).
  const Rect& rect() const { return _rect; }
  void SetRect(const Rect& r);
  RenderTexture* targetTexture() const;
  void SetTargetTexture(RenderTexture* texture);

  RectInt pixelRect() const;
  int pixelWidth() const { return pixelRect().width; }
  int pixelHeight() const { return pixelRect().height; }
  // Width over height of the pixel rect, unless set.
  float aspect() const;
  void SetAspect(float aspect) { _aspectOverride = aspect; }
  void ResetAspect() { _aspectOverride = 0; }

  // World to camera space (the camera's pose without scale, inverted).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  // Camera space to OpenGL clip space.
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // A ray from the near plane through the point (z ignored), unit direction.
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  FrustumPlanes CalculateFrustumPlanes() const;

  // The first enabled post effect on this camera's object (the one slot).
  PostEffect* activePostEffect() const;

  // Everything the renderer needs for this camera this frame.
  CameraRenderState BuildRenderState() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float _fieldOfView = 60.0f;
  float _near = 0.3f;
  float _far = 1000.0f;
  bool _orthographic = false;
  float _orthographicSize = 5.0f;
  ECameraClearFlags _clearFlags = ECameraClearFlags::SKYBOX;
  Color _backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float _depth = -1.0f;
  int _cullingMask = -1;
  EDepthTextureMode _depthTextureMode = EDepthTextureMode::NONE;
  Rect _rect{0, 0, 1, 1};
  Ref<RenderTexture> _targetTexture;
  float _aspectOverride = 0;
};

}  // namespace engine
