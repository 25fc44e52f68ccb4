// The immediate-mode GUI on Dear ImGui in a real window (skipped without a
// display): a box in its background colour, a label, and a button pressed
// through the engine's simulated input; captured to screenshots/gui_imgui.png.

#include <filesystem>

#include <gtest/gtest.h>

#include "RenderGlSupport.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiSystem.h"
#include "engine/gui/ImGuiBackend.h"
#include "engine/input/Input.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Screen.h"
#include "engine/testing/EngineTest.h"
#include "engine/window/Display.h"

namespace {

using namespace engine;
using namespace engine::gui;

class DebugPanel : public Behaviour, public IGuiHandler {
 public:
  int presses = 0;
  void OnGUI() override {
    GuiStyle box;
    box.normal.hasBackground = true;
    box.normal.background = Color{0.8f, 0.2f, 0.2f, 1};
    box.fontSize = 20;
    box.alignment = ETextAnchor::MIDDLE_CENTER;
    GUI::Box({20, 20, 300, 60}, "profiler: 1.23ms", &box);
    GUI::SetBackgroundColor(Color{0, 0, 0, 0.5f});
    GUI::Box({20, 100, 300, 60}, "");
    GUI::SetBackgroundColor(Color::White());
    GuiStyle button = GUI::skin().button;
    button.normal.background = Color{0.2f, 0.7f, 0.3f, 1};
    button.fontSize = 24;
    if (GUI::Button({350, 20, 200, 80}, "Press", &button)) ++presses;
  }
};

class GuiImGuiTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DisplayOptions options;
    options.mode = EDisplayMode::WINDOW;
    options.width = 640;
    options.height = 480;
    options.vsync = false;
    if (!Display::Open(options)) GTEST_SKIP() << "no display: " << Display::statusLine();
    engine::testing::PinGlDriverLibraries();  // so the driver's own allocations stay recognisable
    auto backend = std::make_unique<ImGuiBackend>();
    ASSERT_TRUE(backend->ok());
    GuiSystem::SetBackend(std::move(backend));
  }
  void TearDown() override {
    GuiSystem::SetBackend(nullptr);  // ImGui's GPU objects go while the context is there
    Display::Close();
    EngineTest::TearDown();
  }
};

TEST_F(GuiImGuiTest, DrawsOverTheFrameAndTakesPresses) {
  Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
  camera->SetClearFlags(ECameraClearFlags::SOLID_COLOR);
  camera->SetBackgroundColor(Color{0.1f, 0.1f, 0.1f, 1});
  DebugPanel* panel = GameObject::Create("Debug")->AddComponent<DebugPanel>();
  StepFrames(2);

  // GUI (350, 20, 200, 80) from the top: its centre is (450, 60), or
  // (450, 420) counted from the bottom.
  // Scripted presses: test windows share one display, and a focus taken by
  // another test's window would release a held button.
  Input::SetDeviceInputIgnored(true);
  auto input = SimulatedInput::Install();
  input->PointerMove({450, 420}).NextFrame();
  input->Tap({450, 420});
  StepFrames(4);
  EXPECT_EQ(panel->presses, 1);
  input->Tap({600, 200});  // beside it
  StepFrames(3);
  EXPECT_EQ(panel->presses, 1);

  const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "gui_imgui.png").string();
  ScreenCapture::CaptureScreenshot(path);
  StepFrame();
  const engine::Image shot = ImageFile::Load(path);
  ASSERT_EQ(shot.height, 480);
  auto pixel = [&](int x, int yFromTop) {
    const uint8_t* p = shot.At(x, 479 - yFromTop);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto red = pixel(25, 25);
  EXPECT_NEAR(red[0], 204, 3);
  EXPECT_NEAR(red[1], 51, 3);
  const auto dimmed = pixel(25, 105);  // the skin's box tinted by half-transparent black
  EXPECT_LT(dimmed[0], 60);
  const auto green = pixel(355, 25);
  EXPECT_GT(green[1], 150);
  // The label's glyphs: light pixels inside the red box.
  int light = 0;
  for (int y = 30; y < 70; ++y)
    for (int x = 30; x < 310; ++x)
      if (pixel(x, y)[1] > 200) ++light;
  EXPECT_GT(light, 50);
}

}  // namespace
