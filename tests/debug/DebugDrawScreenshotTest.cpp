// Debug drawing in a real window (skipped without a display; run under
// tools/with-xvfb.sh): an immediate quad and sector, debug lines and a
// floating text, found in the frame's pixels where the camera puts them.
// The frame is kept as screenshots/debug_drawing.png beside the tests.
#include <filesystem>
#include <memory>

#include "debug/draw/DebugDraw.h"
#include "debug/floating/DebugFloatingText.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "tests/debug/GuiWindowTest.h"

namespace {

using VeltoEngine::DebugTools::DebugDraw;
using namespace engine;
using engine::testing::FindPixels;

class DebugDrawScreenshotTest : public debug_test::GuiWindowTest {
 protected:
  // Pixels matching within `radius` of a screen point.
  static int Near(const Image& image, const Vector3& at, int radius, bool (*match)(const uint8_t*)) {
    int n = 0;
    for (int y = static_cast<int>(at.y) - radius; y <= static_cast<int>(at.y) + radius; ++y)
      for (int x = static_cast<int>(at.x) - radius; x <= static_cast<int>(at.x) + radius; ++x)
        if (x >= 0 && y >= 0 && x < image.width && y < image.height && match(image.At(x, y))) ++n;
    return n;
  }
};

bool IsYellow(const uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 80; }

TEST_F(DebugDrawScreenshotTest, ShapesLinesAndAFloatingTextAppearWhereTheCameraPutsThem) {
  const auto drawAll = [&] {
    DebugDraw::DrawQuadImmediate({-2.5f, -1.5f, 6}, {-0.5f, -1.5f, 6}, {-0.5f, 0.5f, 6}, {-2.5f, 0.5f, 6},
                                 Color(1, 0, 0, 1), Color(0, 0, 0, 0));
    DebugDraw::DrawCircleSectorImmediate({1.5f, -1, 6}, IdentityRotation(), 0.4f, 1.2f, 0, 3.14159f, 0.1f,
                                         Color(0, 0, 1, 1), Color(0, 0, 0, 0));
    DebugDraw::DrawLine({-3, 1.5f, 6}, {3, 1.5f, 6}, Color(0, 1, 0, 1));
    DebugFloatingText::Draw({1.5f, 0.8f, 6}, {0, 0, 0}, "######", Color(1, 1, 0, 1), camera->transform());
  };
  drawAll();
  Image image = RenderFrame();
  ASSERT_EQ(image.width, WIDTH);

  const Vector3 quad = camera->WorldToScreenPoint({-1.5f, -0.5f, 6});
  const Vector3 sector = camera->WorldToScreenPoint({1.5f, -0.2f, 6});
  const Vector3 line = camera->WorldToScreenPoint({0, 1.5f, 6});
  const Vector3 text = camera->WorldToScreenPoint({1.5f, 0.8f, 6});
  EXPECT_GT(Near(image, quad, 4, engine::testing::IsRed), 60) << "the filled quad";
  EXPECT_GT(Near(image, sector, 3, engine::testing::IsBlue), 20) << "the filled sector";
  EXPECT_GT(Near(image, line, 3, engine::testing::IsGreen), 2) << "the debug line";
  EXPECT_GT(Near(image, text, 12, IsYellow), 10) << "the floating text";
  EXPECT_EQ(FindPixels(image, IsYellow).count > 0, true);

  const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  ImageFile::SavePng(image, (folder / "debug_drawing.png").string());

  // Nothing drawn this frame: all of it is gone.
  image = RenderFrame();
  EXPECT_EQ(FindPixels(image, engine::testing::IsRed).count, 0);
  EXPECT_EQ(FindPixels(image, IsYellow).count, 0);
}

}  // namespace
