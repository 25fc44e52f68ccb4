/*
 * Renders coloured markers through a real camera and finds them again by colour in the resulting
 * image, to prove that the drawn picture agrees with a left-handed world: +x right, +y up, +z
 * ahead. The first test also compares the pixels with WorldToScreenPoint, so drawing and camera
 * maths cannot drift apart unnoticed. The second repeats the check with a turned camera. Image
 * positions count y upwards from the bottom.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/RenderGlSupport.h"

namespace {

using namespace engine;
using engine::testing::FindPixels;

class CameraHandednessTest : public engine::testing::GlWindowTest {
 protected:
  // Each marker gets a material of its own, so its colour does not spread to the others. The pixel
  // searches tell markers apart by colour alone.
  GameObject* Marker(EPrimitiveType shape, const Vector3& at, const Color& colour) {
    GameObject* go = CreatePrimitive(shape);
    go->transform()->SetPosition(at);
    Material* m = Material::Create("Unlit/Color");
    m->SetColor(colour);
    go->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    return go;
  }
};

TEST_F(CameraHandednessTest, MarkersAtPlusXPlusYAndPlusZLandRightAboveAndAhead) {
  Camera* cam = GameObject::Create("Camera")->AddComponent<Camera>();
  cam->SetClearFlags(ECameraClearFlags::SOLID_COLOR);
  cam->SetBackgroundColor(Color::Black());
  // Quads show only their front (facing -z, towards the camera): a wrong
  // winding or a mirrored axis would cull or move them.
  Marker(EPrimitiveType::QUAD, {3, 0, 10}, Color::Red());
  Marker(EPrimitiveType::QUAD, {0, 3, 10}, Color::Green());
  Marker(EPrimitiveType::CUBE, {0, 0, 10}, Color::Blue());
  // A cube has faces towards the camera from either side, so culling could not hide it the way it
  // would hide a quad; only rejecting what lies behind the camera does.
  Marker(EPrimitiveType::CUBE, {0, 0, -10}, Color::White());  // behind: never seen

  const Image image = RenderFrame();
  ASSERT_EQ(image.width, WIDTH);
  const auto red = FindPixels(image, engine::testing::IsRed);
  const auto green = FindPixels(image, engine::testing::IsGreen);
  const auto blue = FindPixels(image, engine::testing::IsBlue);
  // Position checks mean nothing for a marker that was not found, so these end the test early.
  ASSERT_GT(red.count, 20);
  ASSERT_GT(green.count, 20);
  ASSERT_GT(blue.count, 20);
  EXPECT_EQ(FindPixels(image, engine::testing::IsWhite).count, 0);

  EXPECT_GT(red.x, WIDTH / 2 + 20);  // +x is right
  EXPECT_NEAR(red.y, HEIGHT / 2, 2);
  EXPECT_GT(green.y, HEIGHT / 2 + 20);  // +y is up
  EXPECT_NEAR(green.x, WIDTH / 2, 2);
  EXPECT_NEAR(blue.x, WIDTH / 2, 2);  // +z is straight ahead
  EXPECT_NEAR(blue.y, HEIGHT / 2, 2);

  // Drawn where the camera's maths says.
  const Vector3 r = cam->WorldToScreenPoint({3, 0, 10});
  const Vector3 g = cam->WorldToScreenPoint({0, 3, 10});
  EXPECT_NEAR(red.x, r.x, 1.5f);
  EXPECT_NEAR(red.y, r.y, 1.5f);
  EXPECT_NEAR(green.x, g.x, 1.5f);
  EXPECT_NEAR(green.y, g.y, 1.5f);
}

TEST_F(CameraHandednessTest, TurningTheCameraKeepsTheWorldLeftHanded) {
  // Looking down from above with +z up the screen, +x is to the right.
  GameObject* go = GameObject::Create("Camera");
  go->transform()->SetPosition({0, 20, 0});
  // A quarter turn about x points the view straight down and makes +z the top of the screen.
  go->transform()->SetEulerAngles({90, 0, 0});
  Camera* cam = go->AddComponent<Camera>();
  cam->SetBackgroundColor(Color::Black());
  // Cubes again, because quads facing -z would be seen edge-on from above.
  Marker(EPrimitiveType::CUBE, {5, 0, 0}, Color::Red());
  Marker(EPrimitiveType::CUBE, {0, 0, 5}, Color::Green());
  const Image image = RenderFrame();
  const auto red = FindPixels(image, engine::testing::IsRed);
  const auto green = FindPixels(image, engine::testing::IsGreen);
  ASSERT_GT(red.count, 10);
  ASSERT_GT(green.count, 10);
  EXPECT_GT(red.x, WIDTH / 2 + 10);
  EXPECT_NEAR(red.y, HEIGHT / 2, 2);
  EXPECT_GT(green.y, HEIGHT / 2 + 10);
  EXPECT_NEAR(green.x, WIDTH / 2, 2);
}

}  // namespace
