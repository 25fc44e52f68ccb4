/*
 * Keeps a root canvas matched to the screen or to a camera's view, and answers where a canvas sits
 * among its ancestors. Setters store a value and mark the shared UiLayout dirty; DriveRoot later
 * reads the settings back and writes the rectangle and the transform from them. Enabling and
 * disabling enter the canvas in that same layout object and take it out again. The scale factor
 * links all the sizes: the rectangle is the screen divided by it, and the transform multiplies it
 * back.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::Canvas) {
  t.Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode);
  t.Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder);
  t.Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting);
  t.Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor);
  t.Property("planeDistance", &Canvas::planeDistance, &Canvas::SetPlaneDistance);
  t.Property(
      "worldCamera", [](const Canvas& c) { return Ref<Camera>(c.worldCamera()); },
      [](Canvas& c, Ref<Camera> camera) { c.SetWorldCamera(camera.Get()); });
}
ENGINE_REGISTER_ENUM(engine::ui::ERenderMode, {{"SCREEN_SPACE_OVERLAY", engine::ui::ERenderMode::SCREEN_SPACE_OVERLAY},
                                              {"SCREEN_SPACE_CAMERA", engine::ui::ERenderMode::SCREEN_SPACE_CAMERA}});

namespace engine::ui {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The tolerance grows with the length of `a`: near (960, 540, 0), about 1101 long, it is roughly
// 0.011, while vectors shorter than 1 use 0.00001.
bool Near(const Vector3& a, const Vector3& b) {
  const Vector3 d = glm::abs(a - b);
  const float tolerance = 1e-5f * std::max(1.0f, glm::length(a));
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// A quaternion and its negation are the same rotation, hence the absolute value of the dot
// product.
bool Near(const Quaternion& a, const Quaternion& b) {
  return std::abs(glm::dot(a, b)) > 1.0f - 1e-7f;
}

Vector2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

}  // namespace

void Canvas::SetRenderMode(ERenderMode mode) {
  _renderMode = mode;
  UiLayout::Get().MarkDirty();
}

void Canvas::SetSortingOrder(int order) {
  _sortingOrder = order;
  UiLayout::Get().MarkDirty();
}

void Canvas::SetOverrideSorting(bool value) {
  _overrideSorting = value;
  UiLayout::Get().MarkDirty();
}

// An enabled scaler wins over the stored factor unless its result is unusable. The result is
// finite and above zero on both paths, which DriveRoot needs because it divides by it.
float Canvas::scaleFactor() const {
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) {
    const float s = scaler->ComputeScaleFactor(ScreenSize());
    if (std::isfinite(s) && s > 0) return s;
  }
  return _scaleFactor;
}

void Canvas::SetScaleFactor(float factor) {
  if (!std::isfinite(factor) || factor <= 0) return;
  _scaleFactor = factor;
  UiLayout::Get().MarkDirty();
}

Camera* Canvas::worldCamera() const { return _worldCamera.Get(); }

void Canvas::SetWorldCamera(Camera* camera) {
  _worldCamera = camera;
  UiLayout::Get().MarkDirty();
}

void Canvas::SetPlaneDistance(float distance) {
  if (!std::isfinite(distance)) return;
  _planeDistance = distance;
  UiLayout::Get().MarkDirty();
}

// Disabled canvases above are passed over, so a canvas below only disabled ones counts as a root.
bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    auto* c = t->gameObject()->GetComponent<Canvas>();
    if (c && c->isActiveAndEnabled()) return false;
  }
  return true;
}

// Does not stop at the nearest canvas but keeps climbing, so the last enabled one found is the
// topmost. With none above, the result is this canvas.
Canvas* Canvas::rootCanvas() {
  Canvas* top = this;
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    auto* c = t->gameObject()->GetComponent<Canvas>();
    if (c && c->isActiveAndEnabled()) top = c;
  }
  return top;
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

bool Canvas::IsDrawnAsOverlay() const {
  if (_renderMode == ERenderMode::SCREEN_SPACE_OVERLAY) return true;
  Camera* camera = worldCamera();
  return !camera || !camera->isActiveAndEnabled();
}

// The canvas origin is the middle of the screen: at scale 2 on 1920x1080, the canvas point (100,
// 0) lands on pixel (1160, 540).
Affine2 Canvas::RootToScreen() const {
  const float s = scaleFactor();
  const Vector2 size = ScreenSize();
  return {s, 0, 0, s, size.x * 0.5f, size.y * 0.5f};
}

void Canvas::Awake() { RectTransform::Ensure(gameObject()); }

void Canvas::OnEnable() { UiLayout::Get().RegisterCanvas(this); }

void Canvas::OnDisable() { UiLayout::Get().UnregisterCanvas(this); }

void Canvas::DriveRoot() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const float s = scaleFactor();
  const Vector2 screen = ScreenSize();
  rt->_anchorMin = rt->_anchorMax = Vector2(0, 0);
  rt->_pivot = Vector2(0.5f, 0.5f);
  // The size is in canvas units: 1920x1080 at scale 2 gives 960x540, which the transform's scale
  // stretches back over the screen.
  rt->_sizeDelta = screen / s;

  Vector3 position(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  Quaternion rotation = IdentityRotation();
  float worldScale = s;
  if (!IsDrawnAsOverlay()) {
    // IsDrawnAsOverlay returned false, so the camera exists and needs no null check.
    const Camera* camera = worldCamera();
    const Transform* ct = camera->transform();
    rotation = ct->rotation();
    position = ct->position() + rotation * Vec3::Forward * _planeDistance;
    // The height of the camera's view at the plane. A 60 degree perspective camera at distance 100
    // sees 2 * 100 * tan(30°), about 115.5 units; at scale 2 on a 1080 pixel high screen the world
    // scale is then about 0.214, and 540 canvas units fill that height.
    const float frustumHeight = camera->orthographic()
                                    ? 2.0f * camera->orthographicSize()
                                    : 2.0f * _planeDistance * std::tan(camera->fieldOfView() * 0.5f * kPi / 180.0f);
    worldScale = screen.y > 0 ? frustumHeight * s / screen.y : 1.0f;
  }

  Transform* t = transform();
  Vector3 localPosition = position;
  Quaternion localRotation = rotation;
  Vector3 localScale(worldScale, worldScale, worldScale);
  // The target placement is in world space, so the parent's own placement is divided out. A parent
  // axis scaled to zero gives a local scale of 0 instead of an infinite one.
  if (Transform* parent = t->parent()) {
    localPosition = parent->InverseTransformPoint(position);
    localRotation = glm::inverse(parent->rotation()) * rotation;
    const Vector3 ps = parent->lossyScale();
    localScale = Vector3(ps.x != 0 ? worldScale / ps.x : 0, ps.y != 0 ? worldScale / ps.y : 0,
                         ps.z != 0 ? worldScale / ps.z : 0);
  }
  // Writing only real changes keeps rounding differences from touching the transform on every
  // call.
  if (!Near(t->localPosition(), localPosition)) t->SetLocalPosition(localPosition);
  if (!Near(t->localRotation(), localRotation)) t->SetLocalRotation(localRotation);
  if (!Near(t->localScale(), localScale)) t->SetLocalScale(localScale);
}

}  // namespace engine::ui
