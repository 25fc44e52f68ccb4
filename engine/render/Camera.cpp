/*
 * Turns a camera's settings and its transform into matrices, point conversions, rays and frustum
 * planes, and packs them into the state the renderer reads. Nothing is cached: each query starts
 * from the current pose, target size and rect, so a change shows in the next call. Points pass
 * from world through camera space to viewport and then screen, and the reverse path undoes those
 * steps with the same aspect and field of view. Enabling and disabling a camera adds it to and
 * removes it from the list that the static lookups search.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/PostEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

ENGINE_REGISTER_ENUM(ECameraClearFlags, {{"SKYBOX", ECameraClearFlags::SKYBOX},
                                          {"SOLID_COLOR", ECameraClearFlags::SOLID_COLOR},
                                          {"DEPTH", ECameraClearFlags::DEPTH},
                                          {"NOTHING", ECameraClearFlags::NOTHING}});

// Properties go through the setters, so values set by name meet the same limits as calls from
// code.
ENGINE_REGISTER_TYPE(Camera) {
  t.Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView);
  t.Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane);
  t.Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane);
  t.Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic);
  t.Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize);
  t.Property("clearFlags", &Camera::clearFlags, &Camera::SetClearFlags);
  t.Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor);
  t.Property("depth", &Camera::depth, &Camera::SetDepth);
  t.Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask);
}

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

// Unregisters here as well as in OnDisable, since the list holds raw pointers and must not keep
// one to a destroyed camera.
Camera::~Camera() { RenderSystem::UnregisterCamera(this); }

void Camera::OnEnable() { RenderSystem::RegisterCamera(this); }
void Camera::OnDisable() { RenderSystem::UnregisterCamera(this); }

Camera* Camera::main() {
  const auto& cameras = RenderSystem::Cameras();
  for (Camera* c : cameras)
    if (c->CompareTag("MainCamera")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

const std::vector<Camera*>& Camera::allCameras() { return RenderSystem::Cameras(); }

void Camera::SetFieldOfView(float degrees) {
  // The limits keep the half angle above 0 and below 90 degrees, where the projection's cotangent
  // and tangent would break down. A non-finite value leaves the old one in place.
  if (std::isfinite(degrees)) _fieldOfView = std::clamp(degrees, 0.01f, 179.0f);
}

void Camera::SetNearClipPlane(float distance) {
  if (std::isfinite(distance)) _near = std::max(distance, 0.0001f);
}

void Camera::SetFarClipPlane(float distance) {
  // May be stored at or before the near plane, so the two setters can be called in either order;
  // projectionMatrix deals with that case.
  if (std::isfinite(distance)) _far = distance;
}

void Camera::SetOrthographicSize(float size) {
  if (std::isfinite(size) && size > 0) _orthographicSize = size;
}

void Camera::SetRect(const Rect& r) {
  // Clipped to the target, as a viewport cannot reach outside it.
  const float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
  // Clamps the edges rather than the size, so the visible part stays where it was: x = -0.25 with
  // width 1 becomes x = 0 with width 0.75. A rect wholly outside ends up with zero width or
  // height.
  const float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
  _rect = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

RenderTexture* Camera::targetTexture() const { return _targetTexture.Get(); }
void Camera::SetTargetTexture(RenderTexture* texture) { _targetTexture = texture; }

RectInt Camera::pixelRect() const {
  const RenderTexture* target = targetTexture();
  const float w = static_cast<float>(target ? target->width() : Screen::width());
  const float h = static_cast<float>(target ? target->height() : Screen::height());
  // Rounds edges, not sizes, so rects that share an edge leave no gap or overlap. On a target 5
  // pixels wide, two halves become 0..3 and 3..5; rounding each width would give 3 and 3.
  const int x0 = static_cast<int>(std::lround(_rect.x * w));
  const int y0 = static_cast<int>(std::lround(_rect.y * h));
  const int x1 = static_cast<int>(std::lround((_rect.x + _rect.width) * w));
  const int y1 = static_cast<int>(std::lround((_rect.y + _rect.height) * h));
  return RectInt{x0, y0, x1 - x0, y1 - y0};
}

float Camera::aspect() const {
  if (_aspectOverride > 0) return _aspectOverride;
  const RectInt r = pixelRect();
  // An empty rect yields 1, which keeps the divisions by aspect in the projection valid.
  return r.width > 0 && r.height > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform* t = transform();
  return TRS(t->position(), t->rotation(), Vec3::One);
}

Matrix4x4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Matrix4x4 Camera::projectionMatrix() const {
  // Camera space is left-handed like the world (+z ahead), and so is
  // OpenGL's clip space: no axis is mirrored, near maps to -1, far to +1.
  const float n = _near;
  // A far plane at or before the near one would make f - n zero or negative in the divisions
  // below; near 0.3 with far 0.3 uses 0.301 instead.
  const float f = _far > _near ? _far : _near + 0.001f;
  const float a = aspect();
  Matrix4x4 p(0.0f);
  if (_orthographic) {
    // Indices are column first, then row. With size 5 and aspect 2, x = 10 and y = 5 land on 1,
    // the edge of clip space.
    p[0][0] = 1.0f / (_orthographicSize * a);
    p[1][1] = 1.0f / _orthographicSize;
    p[2][2] = 2.0f / (f - n);
    p[3][2] = -(f + n) / (f - n);
    p[3][3] = 1.0f;
  } else {
    const float cot = 1.0f / std::tan(_fieldOfView * kDegToRad * 0.5f);
    p[0][0] = cot / a;
    p[1][1] = cot;
    p[2][2] = (f + n) / (f - n);
    // Copies camera depth into w, and the divide by w makes distant things smaller. At z = n the
    // depth row gives -n, which over w = n is -1; at z = f it gives f over f, which is 1.
    p[2][3] = 1.0f;
    p[3][2] = -2.0f * f * n / (f - n);
  }
  return p;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  const Vector4 clip = projectionMatrix() * view;
  float w = clip.w;
  if (std::fabs(w) < 1e-12f) w = std::copysign(1e-12f, w);
  // Returns camera depth in z, not clip depth, because ViewportToWorldPoint needs it to undo the
  // projection. It is negative behind a perspective or orthographic camera alike.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  const RectInt r = pixelRect();
  return {static_cast<float>(r.x) + v.x * static_cast<float>(r.width),
          static_cast<float>(r.y) + v.y * static_cast<float>(r.height), v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  const RectInt r = pixelRect();
  // An empty rect divides by 1 instead of 0, so the result stays finite.
  const float w = r.width > 0 ? static_cast<float>(r.width) : 1.0f;
  const float h = r.height > 0 ? static_cast<float>(r.height) : 1.0f;
  return {(s.x - static_cast<float>(r.x)) / w, (s.y - static_cast<float>(r.y)) / h, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const float ndcX = v.x * 2.0f - 1.0f;
  const float ndcY = v.y * 2.0f - 1.0f;
  Vector3 local;
  if (_orthographic) {
    local = {ndcX * _orthographicSize * aspect(), ndcY * _orthographicSize, v.z};
  } else {
    const float tanHalf = std::tan(_fieldOfView * kDegToRad * 0.5f);
    // The visible half-height grows with depth. With a 90 degree field of view and aspect 1,
    // viewport (1, 0.5) at depth 10 becomes (10, 0, 10) in camera space.
    local = {ndcX * v.z * tanHalf * aspect(), ndcY * v.z * tanHalf, v.z};
  }
  return Vector3(cameraToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, _near});
  Vector3 direction;
  if (_orthographic) {
    direction = transform()->forward();
  } else {
    // Perspective rays fan out from the camera's position, so any positive depth gives the same
    // direction once normalised. Orthographic rays are parallel and only their origins differ.
    direction = ViewportToWorldPoint({viewport.x, viewport.y, 1.0f}) - transform()->position();
  }
  const float len = glm::length(direction);
  return Ray{origin, len > 0 ? direction / len : transform()->forward()};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

FrustumPlanes Camera::CalculateFrustumPlanes() const {
  const Matrix4x4 m = projectionMatrix() * worldToCameraMatrix();
  auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A point is in view when -w <= x <= w, and likewise for y and z, so each sum or difference of
  // rows is zero or more inside. The order is left, right, bottom, top, near, far, with normals
  // pointing inwards.
  const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  FrustumPlanes planes;
  for (int i = 0; i < 6; ++i) {
    const Vector3 n(raw[i]);
    const float len = glm::length(n);
    // Scaling the normal and offset together leaves the plane in place and makes its distances
    // world units.
    planes[static_cast<size_t>(i)] = len > 0 ? Plane(n / len, raw[i].w / len) : Plane(n, raw[i].w);
  }
  return planes;
}

PostEffect* Camera::activePostEffect() const {
  if (!gameObject()) return nullptr;
  // An enabled effect that does not want the frame is passed over, so a later one can take the
  // slot.
  for (PostEffect* effect : gameObject()->GetComponents<PostEffect>())
    if (effect->isActiveAndEnabled() && effect->WantsFrame()) return effect;
  return nullptr;
}

CameraRenderState Camera::BuildRenderState() const {
  CameraRenderState s;
  s.view = worldToCameraMatrix();
  s.projection = projectionMatrix();
  // Vectors are columns, so the matrix on the right, the view, applies first.
  s.viewProjection = s.projection * s.view;
  const Transform* t = transform();
  s.position = t->position();
  s.right = t->right();
  s.up = t->up();
  s.forward = t->forward();
  s.nearClip = _near;
  s.farClip = _far;
  s.orthographic = _orthographic;
  s.target = targetTexture();
  s.viewport = pixelRect();
  s.lightDirection = RenderSettings::lightDirection();
  s.lightColor = RenderSettings::lightColor();
  s.ambientColor = RenderSettings::ambientLight();
  return s;
}

}  // namespace engine
