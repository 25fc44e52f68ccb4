// The UI drawn in a real window (skipped without a display): a canvas with
// a rich-text label, a button and a half-faded panel, captured to
// screenshots/ui_canvas.png beside the tests and checked pixel by pixel.

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "RenderGlSupport.h"

#include "UiTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Text.h"
#include "engine/window/Display.h"

namespace uitest {
namespace {

// The fixture opens a 640 x 480 window, the test builds a scene in it, asks for a capture, steps
// frames until the picture is written and loads it back. Flat areas are compared with colours
// computed by the same blending rule, starting from the background pixel found in the picture.
// Text has no exact expected pixels, so its bright, gold and dark pixels are counted instead.
// Picture coordinates count from the lower left like canvas positions, so layout numbers serve
// directly as sample points.
struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const engine::Image& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return {p[0], p[1], p[2]};
}

// Straight-alpha blending of a colour over a background, in 0..255.
Rgb Over(const Color& c, float alpha, const Rgb& below) {
  // The top colour is in 0..1 and the background in 0..255, so only the top is scaled. White at
  // alpha 0.5 over 26 gives 127.5 + 13 = 140.5, rounded to 141.
  auto mix = [&](float top, int bottom) {
    return static_cast<int>(std::lround(alpha * top * 255 + (1 - alpha) * static_cast<float>(bottom)));
  };
  return {mix(c.r, below.r), mix(c.g, below.g), mix(c.b, below.b)};
}

void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

class UiScreenshotTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    DisplayOptions options;
    options.mode = EDisplayMode::WINDOW;
    options.width = 640;
    options.height = 480;
    options.vsync = false;
    log().Clear();
    // Skipping here keeps the test body from running, but TearDown still runs, so it also has to
    // cope with a display that did not open.
    if (!Display::Open(options)) GTEST_SKIP() << "no display: " << Display::statusLine();
    engine::testing::PinGlDriverLibraries();  // so the driver's own allocations stay recognisable
    log().Clear();  // opening a window writes a status line
  }
  void TearDown() override {
    // The window closes before the base fixture is taken down, the reverse of the order in SetUp.
    Display::Close();
    UiTest::TearDown();
  }

  Text* MakeLabel(Component* parent, const std::string& text, const Rect& r, float size, Color color) {
    Text* label = MakeRect(parent, "Label", r)->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(ETextAnchor::MIDDLE_CENTER);
    // Labels lie over other elements such as the button and must not take the pointer from them.
    label->SetRaycastTarget(false);
    return label;
  }
};

TEST_F(UiScreenshotTest, CanvasWithLabelButtonAndFadedPanel) {
  // The base fixture asked for 800 x 600 first; the sample points below hold only if the window's
  // size has replaced it.
  ASSERT_EQ(Screen::width(), 640);
  const Color background{0.10f, 0.12f, 0.18f, 1};
  Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
  camera->SetClearFlags(ECameraClearFlags::SOLID_COLOR);
  camera->SetBackgroundColor(background);

  Canvas* canvas = MakeCanvas("Canvas");
  MakeLabel(canvas, "Warehouse <color=#FFD700><b>UI</b></color>", {0, 380, 640, 80}, 44, Color::White());
  const Color buttonColor{0.20f, 0.60f, 0.90f, 1};
  Button* button = MakeButton(canvas, "Play", {220, 220, 200, 70});
  button->targetGraphic()->SetColor(buttonColor);
  MakeLabel(button, "Play", {0, 0, 200, 70}, 30, Color::Black());

  Image* panel = MakeImage(canvas, "Panel", {40, 40, 560, 120}, Color::White());
  // The group's alpha also applies to the panel's children, so the red image and the label are
  // faded too.
  panel->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  MakeImage(panel, "Red", {20, 20, 120, 80}, Color::Red());
  MakeLabel(panel, "faded panel", {160, 20, 380, 80}, 32, Color{0.1f, 0.1f, 0.1f, 1});

  const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "ui_canvas.png").string();
  // A picture left by an earlier run must not be mistaken for this one.
  std::filesystem::remove(path);
  bool written = false;
  // The listener is added before the request so that the result can't be missed.
  ScreenCapture::captured().Add([&](const std::string&, bool ok) { written = ok; });
  ScreenCapture::CaptureScreenshot(path);
  StepFrames(2);
  ASSERT_TRUE(written);

  const engine::Image shot = ImageFile::Load(path);
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  const Rgb bg = PixelAt(shot, 5, 5);
  EXPECT_NEAR(bg.r, 26, 3);  // the camera's clear colour
  // The point is 8 pixels in from the button's corner, away from the centred caption.
  ExpectNear(PixelAt(shot, 228, 228), Over(buttonColor, 1, bg), 2, "button face");
  const Rgb panelOnly = Over(Color::White(), 0.5f, bg);
  ExpectNear(PixelAt(shot, 580, 60), panelOnly, 2, "faded panel");
  // The fade applies to each element as it is drawn, not to the panel as a whole, so red blends
  // over the already faded white. With a background red of 26 the panel gives 141 and the red
  // image 127.5 + 70.5 = 198.
  ExpectNear(PixelAt(shot, 70, 70), Over(Color::Red(), 0.5f, panelOnly), 2, "red inside the faded panel");
  // Glyphs: bright white and gold pixels in the title, dark ones on the button.
  int white = 0, gold = 0, dark = 0;
  for (int y = 380; y < 460; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgb p = PixelAt(shot, x, y);
      if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
      // The title's #FFD700 is (255, 215, 0): its green lies between the limits and its low blue
      // keeps it out of the white count.
      if (p.r > 230 && p.g > 180 && p.g < 230 && p.b < 60) ++gold;
    }
  }
  // The button face has a red of 0.2 * 255 = 51, so a limit of 30 counts only the black caption.
  for (int y = 220; y < 290; ++y)
    for (int x = 220; x < 420; ++x)
      if (PixelAt(shot, x, y).r < 30) ++dark;
  // The minimum counts are loose, because the exact number of glyph pixels depends on font and
  // edge smoothing.
  EXPECT_GT(white, 200);
  EXPECT_GT(gold, 100);
  EXPECT_GT(dark, 100);
}

}  // namespace
}  // namespace uitest
