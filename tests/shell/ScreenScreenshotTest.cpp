// The project's screens drawn in a real window (skipped without a display;
// run under tools/with-xvfb.sh): a screenshot in the middle of a fading
// transition and one of a popup over a screen, checked pixel by pixel
// against the colours of the templates. The shots are kept in
// screenshots/ beside the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "../engine/RenderGlSupport.h"
#include "DemoSceneSupport.h"
#include "engine/core/GameObject.h"
#include "engine/animation/Animator.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/window/Display.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenFacade.h"

namespace {

struct Rgb {
  int r, g, b;
};

// Template colours (DemoScreenA's background, the popup's panel).
constexpr float kScreenA[3] = {0.15f, 0.35f, 0.60f};
constexpr float kPopupPanel[3] = {0.95f, 0.80f, 0.25f};

Rgb Scaled(const float (&c)[3], float alpha) {
  auto v = [alpha](float x) { return static_cast<int>(std::lround(x * alpha * 255)); };
  return {v(c[0]), v(c[1]), v(c[2])};
}

Rgb PixelAt(const engine::Image& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return {p[0], p[1], p[2]};
}

void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

class ScreenScreenshotTest : public demoscene::DemoSceneTest {
 protected:
  void SetUp() override {
    DemoSceneTest::SetUp();
    engine::DisplayOptions options;
    options.mode = engine::EDisplayMode::WINDOW;
    options.width = 800;
    options.height = 600;
    options.vsync = false;
    if (!engine::Display::Open(options)) GTEST_SKIP() << "no display: " << engine::Display::statusLine();
    engine::testing::PinGlDriverLibraries();  // so the driver's own allocations stay recognisable
    log().Clear();
    LoadBuild({{"Screens", demoscene::kScreensScene}});
    facade = Facades<ScreenFacade>::Instance();
    ASSERT_NE(facade, nullptr);
    for (int i = 0; i < 120 && !(Current() == "DemoScreenA" && !facade->_pIsAnyScreenTweening()); ++i) StepFrame();
    ASSERT_EQ(Current(), "DemoScreenA");
  }
  void TearDown() override {
    engine::Display::Close();
    DemoSceneTest::TearDown();
  }

  std::string Current() const {
    ScreenBase* s = facade ? facade->_pCurrentScreen() : nullptr;
    return s ? s->_pScreenName() : std::string();
  }

  // Captures the next frame; `afterCapture` runs right after that frame, so
  // it sees the state the shot shows.
  engine::Image Shot(const std::string& name, const std::function<void()>& afterCapture = {}) {
    const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::filesystem::remove(path);
    bool written = false;
    engine::ScreenCapture::captured().Add([&](const std::string&, bool ok) { written = ok; });
    engine::ScreenCapture::CaptureScreenshot(path);
    StepFrame();
    if (afterCapture) afterCapture();
    StepFrame();
    EXPECT_TRUE(written);
    return engine::ImageFile::Load(path);
  }

  ScreenFacade* facade = nullptr;
};

TEST_F(ScreenScreenshotTest, MidTransitionTheLeavingScreenIsHalfFaded) {
  ScreenBase* a = facade->FindScreen("DemoScreenA");
  auto* group = a->GetComponent<engine::ui::CanvasGroup>();
  facade->ShowScreen("DemoScreenB", false, true);
  StepSeconds(0.18);  // A's 0.4 s fade-out is under way
  ASSERT_TRUE(facade->_pIsAnyScreenTweening());
  float alpha = -1;
  const engine::Image shot = Shot("screens_mid_transition.png", [&] { alpha = group->alpha(); });
  ASSERT_EQ(shot.width, 800);
  ASSERT_GT(alpha, 0.15f);
  ASSERT_LT(alpha, 0.85f);
  // A's background over the black clear colour, at the alpha of that frame;
  // B has not begun to show.
  ExpectNear(PixelAt(shot, 20, 20), Scaled(kScreenA, alpha), 3, "A's faded background");
  ExpectNear(PixelAt(shot, 780, 580), Scaled(kScreenA, alpha), 3, "A's faded background, far corner");
}

TEST_F(ScreenScreenshotTest, APopupDrawsOverTheScreenBelowIt) {
  ScreenBase* popup = facade->FindScreen("DemoPopup");
  ASSERT_TRUE(facade->ShowPopupOverlay(popup));
  for (int i = 0; i < 120 && facade->_pIsAnyScreenTweening(); ++i) StepFrame();
  // The show completes when the animator is not blending at the popup's next
  // check, which may be before its blend began: wait for the blend to run
  // and end, so the animator rests in its shown state.
  auto* animator = popup->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  bool blended = false;
  for (int i = 0; i < 240 && !(blended && !animator->IsInTransition(0)); ++i) {
    StepFrame();
    blended = blended || animator->IsInTransition(0);
  }
  ASSERT_TRUE(blended);
  StepFrames(10);
  ASSERT_EQ(Current(), "DemoPopup");
  const engine::Image shot = Shot("screens_popup_over_screen.png");
  ASSERT_EQ(shot.height, 600);
  ExpectNear(PixelAt(shot, 20, 20), Scaled(kScreenA, 1), 3, "the screen below, beside the popup");
  ExpectNear(PixelAt(shot, 205, 185), Scaled(kPopupPanel, 1), 3, "the popup's panel");
  ExpectNear(PixelAt(shot, 600, 420), Scaled(kPopupPanel, 1), 3, "the popup's panel, other corner");
  ExpectNear(PixelAt(shot, 180, 300), Scaled(kScreenA, 1), 3, "just left of the panel");
}

}  // namespace
