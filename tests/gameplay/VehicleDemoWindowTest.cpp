// The vehicle demo scene drawn in a real window (skipped without a
// display; run under tools/with-xvfb.sh): the chase camera shows the red
// car on its dark wheels, and keeps it in view while it drives off.
#include <filesystem>

#include <gtest/gtest.h>

#include "../engine/RenderGlSupport.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/SimulatedInput.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/prototype/NewCarController.h"

namespace {

using engine::Vector3;

bool IsCarRed(const uint8_t* p) { return p[0] > 110 && p[0] > p[1] + 60 && p[0] > p[2] + 60; }
bool IsTyre(const uint8_t* p) { return p[0] < 45 && p[1] < 45 && p[2] < 45; }

// Pixels passing `match` within `radius` of a screen point.
int CountAround(const engine::Image& image, const Vector3& screen, int radius, bool (*match)(const uint8_t*)) {
  int count = 0;
  for (int y = static_cast<int>(screen.y) - radius; y <= static_cast<int>(screen.y) + radius; ++y)
    for (int x = static_cast<int>(screen.x) - radius; x <= static_cast<int>(screen.x) + radius; ++x)
      if (x >= 0 && y >= 0 && x < image.width && y < image.height && match(image.At(x, y))) ++count;
  return count;
}

class VehicleDemoWindowTest : public engine::testing::GlWindowTest {};

TEST_F(VehicleDemoWindowTest, TheDemoDrawsTheCarOnItsWheelsAndFollowsItWhenDriven) {
  // A scripted drive, as the level runner's: test windows share one display,
  // and a focus taken by another test's window would release the held axes.
  engine::Input::SetDeviceInputIgnored(true);
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  engine::SceneManager::SetBuildScenes({"VehicleDemo"});
  ASSERT_NE(engine::SceneManager::LoadScene("VehicleDemo"), nullptr);
  for (int i = 0; i < 60; ++i) RenderFrame();
  auto* car = engine::FindObjectOfType<NewCarController>();
  ASSERT_NE(car, nullptr);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);

  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const engine::Image image = RenderFrame();
    ASSERT_EQ(image.width, WIDTH);
    const engine::testing::PixelBlob red = engine::testing::FindPixels(image, IsCarRed);
    EXPECT_GT(red.count, WIDTH * HEIGHT / 80);
    const Vector3 body = camera->WorldToScreenPoint(car->transform()->position());
    EXPECT_NEAR(red.x, body.x, WIDTH / 8.0f);
    // The rear wheels face the camera: dark tyres where each wheel visual is.
    for (int i : {2, 3}) {
      const Vector3 wheel = camera->WorldToScreenPoint(car->m_WheelMeshes[i]->transform()->position());
      EXPECT_GT(CountAround(image, wheel, 6, IsTyre), 10) << "wheel " << i;
    }
    const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    engine::ImageFile::SavePng(image, (folder / (std::string("vehicle_demo_") + when + ".png")).string());
  };
  check("parked");
  const Vector3 start = car->transform()->position();
  auto input = engine::SimulatedInput::Install();
  input->SetAxis("Vertical", 1).SetAxis("Horizontal", 0.3f);
  for (int i = 0; i < 120; ++i) RenderFrame();
  EXPECT_GT(glm::distance(car->transform()->position(), start), 5.0f);
  check("driving");
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

}  // namespace
