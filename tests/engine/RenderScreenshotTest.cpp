#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/engine/RenderGlSupport.h"

namespace {

using namespace engine;

// A PNG decoded by the image library directly, top row first as stored.
struct DecodedPng {
  int width = 0, height = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
  // Pixel at (x, y) with y from the bottom, as the screen counts.
  const stbi_uc* At(int x, int y) const { return pixels.get() + ((height - 1 - y) * width + x) * 4; }
};

DecodedPng Decode(const std::string& path) {
  DecodedPng png;
  int channels = 0;
  png.pixels.reset(stbi_load(path.c_str(), &png.width, &png.height, &channels, 4));
  return png;
}

class RenderScreenshotTest : public engine::testing::GlWindowTest {};

TEST_F(RenderScreenshotTest, BoxesALineAndAParticleBurstReachThePng) {
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 4, -12});
  camGo->transform()->SetEulerAngles({15, 0, 0});
  Camera* cam = camGo->AddComponent<Camera>();
  cam->SetClearFlags(ECameraClearFlags::SOLID_COLOR);
  cam->SetBackgroundColor(Color(0.1f, 0.1f, 0.2f, 1));

  // Two lit boxes: red on the left, green on the right.
  const Vector3 leftBox(-3, 0, 0), rightBox(3, 0, 0);
  for (const auto& [at, colour] : {std::pair{leftBox, Color::Red()}, std::pair{rightBox, Color::Green()}}) {
    GameObject* box = CreatePrimitive(EPrimitiveType::CUBE);
    box->transform()->SetPosition(at);
    box->transform()->SetLocalScale({2, 2, 2});
    box->GetComponent<MeshRenderer>()->material()->SetColor(colour);
  }
  // A yellow path across the bottom of the view.
  auto* line = GameObject::Create("Path")->AddComponent<LineRenderer>();
  line->SetPositions({{-4, -1.5f, -2}, {0, -1.5f, -2}, {4, -1.5f, -2}});
  line->SetWidthMultiplier(0.4f);
  line->material()->SetColor(Color(1, 1, 0, 1));
  // A white burst of particles thrown up above the middle.
  GameObject* fx = GameObject::Create("Burst");
  fx->transform()->SetPosition({0, 3, 0});
  fx->transform()->SetEulerAngles({-90, 0, 0});
  auto* burst = fx->AddComponent<ParticleSystem>();
  burst->playOnAwake = false;
  burst->emissionRate = 0;
  burst->startSpeed = 3.0f;
  burst->startSize = 0.35f;
  burst->shapeAngle = 60;
  burst->shapeRadius = 0.2f;
  burst->gravityModifier = 0.3f;
  burst->startLifetime = 10;
  burst->fadeOut = false;
  burst->Emit(80);
  StepFrames(20);  // a third of a second of flight

  const std::string path = (dataFolder() / "scene.png").string();
  bool written = false;
  ScreenCapture::captured().Add([&](const std::string&, bool ok) { written = ok; });
  ScreenCapture::CaptureScreenshot(path);
  StepFrame();
  ASSERT_TRUE(written);
  ASSERT_TRUE(std::filesystem::exists(path));
  if (const char* keep = std::getenv("WAREHOUSE_KEEP_SCREENSHOTS"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / "render-screenshot.png",
                               std::filesystem::copy_options::overwrite_existing);

  const DecodedPng png = Decode(path);
  ASSERT_NE(png.pixels, nullptr);
  ASSERT_EQ(png.width, WIDTH);
  ASSERT_EQ(png.height, HEIGHT);
  auto at = [&](const Vector3& world) {
    const Vector3 s = cam->WorldToScreenPoint(world);
    return png.At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // Background in a corner.
  const stbi_uc* corner = png.At(2, HEIGHT - 3);
  EXPECT_NEAR(corner[0], 26, 3);
  EXPECT_NEAR(corner[2], 51, 3);
  // The boxes' front faces, lit: red dominates on the left, green on the right.
  const stbi_uc* red = at(leftBox + Vector3(0, 0, -1));
  EXPECT_GT(red[0], 100);
  EXPECT_LT(red[1], 30);
  const stbi_uc* green = at(rightBox + Vector3(0, 0, -1));
  EXPECT_GT(green[1], 100);
  EXPECT_LT(green[0], 30);
  // The line's middle is yellow.
  const stbi_uc* yellow = at({0, -1.5f, -2});
  EXPECT_GT(yellow[0], 200);
  EXPECT_GT(yellow[1], 200);
  EXPECT_LT(yellow[2], 60);
  // The burst brightens the sky above the boxes.
  int bright = 0;
  const Vector3 c = cam->WorldToScreenPoint({0, 3.8f, 0});
  for (int dy = -20; dy <= 20; ++dy)
    for (int dx = -20; dx <= 20; ++dx) {
      const stbi_uc* p = png.At(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
      if (p[0] > 150 && p[1] > 150 && p[2] > 150) ++bright;
    }
  EXPECT_GT(bright, 30);
}

}  // namespace
