/*
 * Checks the camera's arithmetic without drawing: conversions between world, viewport and screen,
 * pick rays, projection matrices, frustum planes and the choice of main camera. Expected values
 * come from plain geometry or from inverse pairs, where a point sent one way must return by the
 * other. Screen coordinates start at the bottom left in pixels, and their z is the distance in
 * front of the camera. Several tests set the screen resolution first, because the pixel rectangle
 * and the aspect follow from it.
 */
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg = kPi / 180.0f;

// Compares component by component; the label tells which of several similar checks failed.
void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

class CameraMathTest : public engine::testing::EngineTest {
 protected:
  // Makes a new object on each call, so a test that calls it in a loop has several cameras alive
  // at once. That is harmless where the returned camera is used directly.
  Camera* MakeCamera(const Vector3& position = Vec3::Zero, const Vector3& euler = Vec3::Zero) {
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

TEST_F(CameraMathTest, RayThroughTheScreenCentreIsTheCameraForwardFromTheNearPlane) {
  struct Case {
    Vector3 position;
    Vector3 euler;
    bool orthographic;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}, false},     {{3, -2, 7}, {0, 90, 0}, false}, {{1, 5, -4}, {30, 0, 0}, false},
      {{-6, 2, 9}, {20, 135, 10}, false}, {{0, 10, 0}, {90, 0, 0}, true}, {{2, 3, 4}, {-15, 40, 0}, true},
  };
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.position, c.euler);
    cam->SetOrthographic(c.orthographic);
    // The z of 123 must have no effect: a ray starts on the near plane whatever depth is passed
    // in.
    const Vector3 centre(Screen::width() * 0.5f, Screen::height() * 0.5f, 123.0f);
    const Ray ray = cam->ScreenPointToRay(centre);
    const Vector3 forward = cam->transform()->forward();
    ExpectNear(ray.direction, forward, 1e-5f, "direction");
    // Holds for both projections, since at the centre of the screen the ray runs along the
    // camera's own axis.
    ExpectNear(ray.origin, c.position + forward * cam->nearClipPlane(), 1e-4f, "origin");
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6f);
  }
}

TEST_F(CameraMathTest, WorldAxesLandRightAboveAndInFrontOnScreen) {
  // The world is left-handed: +x is right, +y up, +z away from the viewer.
  Camera* cam = MakeCamera();
  const float cx = Screen::width() * 0.5f, cy = Screen::height() * 0.5f;
  const Vector3 ahead = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(ahead.x, cx, 1e-3f);
  EXPECT_NEAR(ahead.y, cy, 1e-3f);
  // Depth comes back as world distance along the view, not as a 0 to 1 depth value.
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  const Vector3 right = cam->WorldToScreenPoint({1, 0, 10});
  EXPECT_GT(right.x, cx + 1);
  EXPECT_NEAR(right.y, cy, 1e-3f);
  const Vector3 up = cam->WorldToScreenPoint({0, 1, 10});
  EXPECT_GT(up.y, cy + 1);
  EXPECT_NEAR(up.x, cx, 1e-3f);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -10}).z, 0.0f);  // behind the camera

  // Turned a quarter to the right, the camera looks along +x and +z is on its left.
  cam->transform()->SetEulerAngles({0, 90, 0});
  ExpectNear(cam->transform()->forward(), Vec3::Right, 1e-6f, "forward after turning");
  // Facing +x, the camera's right is -z, so the point at z = 1 falls left of the centre and the
  // one at z = -1 right of it.
  EXPECT_LT(cam->WorldToScreenPoint({10, 0, 1}).x, cx - 1);
  EXPECT_GT(cam->WorldToScreenPoint({10, 0, -1}).x, cx + 1);
}

TEST_F(CameraMathTest, FrustumEdgesFollowThePinholeFormula) {
  // A point at the top edge of a 60-degree view, 10 units ahead, is
  // 10 * tan(30 deg) above the axis; the right edge is that times the aspect.
  Screen::SetResolution(1280, 720, false);
  Camera* cam = MakeCamera();
  const float aspect = 1280.0f / 720.0f;
  // This is 5.77, and times the aspect of 1.78 it gives 10.26 for the half width. The test sets no
  // field of view, so it also fixes the default at 60 degrees, measured vertically.
  const float half = 10.0f * std::tan(30.0f * kDeg);
  ExpectNear(cam->WorldToScreenPoint({0, half, 10}), {640, 720, 10}, 1e-2f, "top edge");
  ExpectNear(cam->WorldToScreenPoint({-half * aspect, 0, 10}), {0, 360, 10}, 1e-2f, "left edge");
  ExpectNear(cam->WorldToScreenPoint({half * aspect, -half, 10}), {1280, 0, 10}, 1e-2f, "bottom-right corner");

  cam->SetOrthographic(true);
  // The size is half the height of the view, so y = 4 is the top edge and x = 4 * 1.78 = 7.11 the
  // right one. The depths 3 and 50 differ to show that distance does not shrink anything here.
  cam->SetOrthographicSize(4);
  ExpectNear(cam->WorldToScreenPoint({0, 4, 3}), {640, 720, 3}, 1e-2f, "orthographic top");
  ExpectNear(cam->WorldToScreenPoint({4 * aspect, 0, 50}), {1280, 360, 50}, 1e-2f, "orthographic right");
}

TEST_F(CameraMathTest, ScreenAndWorldPointsRoundTrip) {
  struct Case {
    bool orthographic;
    Rect rect;
    bool toTexture;
  };
  const std::vector<Case> cases = {
      {false, {0, 0, 1, 1}, false},
      {true, {0, 0, 1, 1}, false},
      {false, {0.25f, 0.1f, 0.5f, 0.6f}, false},
      {true, {0.5f, 0.5f, 0.5f, 0.5f}, true},
  };
  for (const Case& c : cases) {
    Camera* cam = MakeCamera({2, 3, -5}, {15, -30, 5});
    cam->SetOrthographic(c.orthographic);
    cam->SetRect(c.rect);
    if (c.toTexture) cam->SetTargetTexture(RenderTexture::Create(300, 200));
    // Read after the rectangle and the target are set, as both change it. In the last case the
    // upper right quarter of a 300 by 200 texture gives 150, 100, 150, 100.
    const RectInt px = cam->pixelRect();
    for (float u : {0.0f, 0.3f, 1.0f})
      for (float v : {0.0f, 0.7f, 1.0f})
        for (float z : {0.5f, 10.0f, 400.0f}) {
          const Vector3 screen(px.x + u * px.width, px.y + v * px.height, z);
          const Vector3 world = cam->ScreenToWorldPoint(screen);
          // The allowed error grows with depth because float precision falls off: 0.02 pixels up
          // to z = 50, 0.16 at z = 400.
          ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-2f * std::max(1.0f, z / 50.0f), "round trip");
          // The ray through the point passes through the world point.
          const Ray ray = cam->ScreenPointToRay(screen);
          // The direction has length one, so this dot product is the distance along the ray to the
          // point nearest the world point; the two must coincide.
          const float along = glm::dot(world - ray.origin, ray.direction);
          ExpectNear(ray.GetPoint(along), world, 2e-3f * std::max(1.0f, z), "on the ray");
        }
  }
}

TEST_F(CameraMathTest, ViewportRectAndTargetSetThePixelRect) {
  Screen::SetResolution(800, 600, false);
  Camera* cam = MakeCamera();
  EXPECT_EQ(cam->pixelRect(), (RectInt{0, 0, 800, 600}));
  cam->SetRect({0.5f, 0.25f, 0.5f, 0.5f});
  EXPECT_EQ(cam->pixelRect(), (RectInt{400, 150, 400, 300}));
  // The aspect is that of the camera's own pixels, not of the whole screen.
  EXPECT_FLOAT_EQ(cam->aspect(), 400.0f / 300.0f);
  // Across, 0.8 to 1.3 is cut to 0.8 to 1, which is 640 to 800. Upwards, -0.5 to 1.5 is cut to the
  // full 600.
  cam->SetRect({0.8f, -0.5f, 0.5f, 2.0f});  // clipped to the target
  EXPECT_EQ(cam->pixelRect(), (RectInt{640, 0, 160, 600}));
  cam->SetRect({0, 0, 1, 1});
  // With a target texture, the fractions apply to its size and the screen no longer matters.
  cam->SetTargetTexture(RenderTexture::Create(256, 128));
  EXPECT_EQ(cam->pixelWidth(), 256);
  EXPECT_EQ(cam->pixelHeight(), 128);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraMathTest, ProjectionMapsNearAndFarToTheClipRange) {
  Camera* cam = MakeCamera();
  cam->SetNearClipPlane(0.5f);
  cam->SetFarClipPlane(200);
  for (bool ortho : {false, true}) {
    cam->SetOrthographic(ortho);
    const Matrix4x4 p = cam->projectionMatrix();
    // View-space points in front of the camera have positive z here, unlike the usual OpenGL
    // habit, while the clip range is still OpenGL's -1 to 1. Dividing by w matters for
    // perspective; in the orthographic pass w stays 1.
    const Vector4 n = p * Vector4(0, 0, 0.5f, 1);
    const Vector4 f = p * Vector4(0, 0, 200, 1);
    EXPECT_NEAR(n.z / n.w, -1.0f, 1e-5f);
    EXPECT_NEAR(f.z / f.w, 1.0f, 1e-5f);
  }
}

TEST_F(CameraMathTest, FrustumPlanesFaceInwardAndBoundTheView) {
  Camera* cam = MakeCamera({1, 2, 3}, {10, 20, 0});
  cam->SetNearClipPlane(1);
  cam->SetFarClipPlane(50);
  const FrustumPlanes planes = cam->CalculateFrustumPlanes();
  const Transform* t = cam->transform();
  // A point is inside when no plane has it on its negative side, which holds only if the normals
  // point into the view.
  auto inside = [&](const Vector3& p) {
    for (const Plane& pl : planes)
      if (pl.GetDistanceToPoint(p) < 0) return false;
    return true;
  };
  EXPECT_TRUE(inside(t->position() + t->forward() * 10.0f));
  EXPECT_FALSE(inside(t->position() + t->forward() * 0.9f));   // before the near plane
  EXPECT_FALSE(inside(t->position() + t->forward() * 50.5f));  // beyond the far plane
  EXPECT_FALSE(inside(t->position() - t->forward() * 10.0f));  // behind
  // Just inside and just outside each side, through the viewport edges.
  const std::vector<Vector2> edges = {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0.5f, 1}};
  for (const Vector2& e : edges) {
    const Vector3 edge = cam->ViewportToWorldPoint({e.x, e.y, 20});
    const Vector3 centre = cam->ViewportToWorldPoint({0.5f, 0.5f, 20});
    // Points from the middle of the view to the middle of one edge, at depth 20. Stepping 0.01
    // either way along it must cross that side plane and no other, so a misplaced plane shows up
    // at once.
    const Vector3 out = glm::normalize(edge - centre);
    EXPECT_TRUE(inside(edge - out * 0.01f));
    EXPECT_FALSE(inside(edge + out * 0.01f));
  }
  // Distances are in world units: the near plane is one unit from the eye.
  EXPECT_NEAR(planes[4].GetDistanceToPoint(t->position()), -1.0f, 1e-4f);

  // The box test must keep boxes that are only partly inside, or objects would vanish at the
  // border of the view.
  EXPECT_TRUE(TestPlanesAABB(planes, Bounds(t->position() + t->forward() * 10.0f, Vector3(1))));
  EXPECT_FALSE(TestPlanesAABB(planes, Bounds(t->position() - t->forward() * 10.0f, Vector3(1))));
  EXPECT_TRUE(TestPlanesAABB(planes, Bounds(t->position() + t->forward() * 50.0f, Vector3(4))));  // across far
}

TEST_F(CameraMathTest, ViewportCornerRaysOpenAtTheFieldOfView) {
  Screen::SetResolution(1000, 1000, false);
  Camera* cam = MakeCamera();
  // With a square screen the view opens 45 degrees to each side of the axis, both up and across.
  // The corner ray therefore has equal x and y, both negative at the lower left.
  cam->SetFieldOfView(90);
  const Ray top = cam->ViewportPointToRay({0.5f, 1, 0});
  EXPECT_NEAR(std::acos(glm::dot(top.direction, Vec3::Forward)) / kDeg, 45.0f, 1e-3f);
  EXPECT_GT(top.direction.y, 0);
  const Ray corner = cam->ViewportPointToRay({0, 0, 0});
  EXPECT_NEAR(corner.direction.x, corner.direction.y, 1e-6f);
  EXPECT_LT(corner.direction.x, 0);
}

// Walks through the choice step by step. The tag beats creation order, but only while its camera
// is enabled; without a usable tagged camera the first enabled one is taken, and with none the
// result is null.
TEST_F(CameraMathTest, MainCameraIsTheEnabledTaggedOneElseTheFirstEnabled) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera();
  Camera* second = MakeCamera();
  EXPECT_EQ(Camera::main(), first);
  second->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  second->SetEnabled(true);
  // Deactivating the object takes its camera out as well, although the camera's own enabled flag
  // was not touched; the count below drops to 1.
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), second);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
  // Removal takes effect at once, with no frame in between. The first camera is still inactive, so
  // no candidate is left.
  DestroyImmediate(second->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
