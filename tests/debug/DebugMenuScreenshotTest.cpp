// The debug menu in a real window (skipped without a display; run under
// tools/with-xvfb.sh): the "SYSTEM INFO" page drawn by Dear ImGui, its
// title, button cells and information text found in the frame's pixels
// where the layout puts them, and its graphics facts read from the live
// OpenGL context. The frame is kept as screenshots/debug_menu_system_info.png.
#include <filesystem>
#include <memory>
#include <string>

#include "debug/menu/VeltoDebugMenuManager.h"
#include "debug/menu/VeltoDebugMenu_TwoInfoColumns.h"
#include "engine/core/GameObject.h"
#include "tests/debug/GuiWindowTest.h"

namespace {

using namespace engine;

bool IsButtonFill(const uint8_t* p) { return p[0] < 40 && p[1] > 90 && p[1] < 150 && p[2] > 200; }
bool IsTitleText(const uint8_t* p) { return p[0] > 180 && p[1] > 150 && p[2] < 90; }
bool IsInfoText(const uint8_t* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; }

// Pixels matching in a rectangle given with y from the top, as the GUI lays out.
int CountIn(const Image& image, const Rect& topDown, bool (*match)(const uint8_t*)) {
  int n = 0;
  for (int y = static_cast<int>(topDown.y); y < static_cast<int>(topDown.y + topDown.height); ++y)
    for (int x = static_cast<int>(topDown.x); x < static_cast<int>(topDown.x + topDown.width); ++x)
      if (match(image.At(x, image.height - 1 - y))) ++n;
  return n;
}

class DebugMenuScreenshotTest : public debug_test::GuiWindowTest {};

TEST_F(DebugMenuScreenshotTest, TheSystemInfoPageIsDrawnWhereItsLayoutSays) {
  VeltoDebugMenuManager* m = GameObject::Create("DebugMenu")->AddComponent<VeltoDebugMenuManager>();
  m->_launchInputsEnabled = false;
  m->_titleArea = Vector4(0, 0, 1, 0.12f);
  m->_infoDisplayArea = Vector4(0, 0.12f, 1, 0.5f);
  m->_buttonArea = Vector4(0, 0.62f, 1, 0.38f);
  m->_buttonColoumns = 3;
  m->_buttonRows = 2;
  m->_titleTextStyleSettings.fontSize = 40;
  m->_titleTextStyleSettings.textColor = Color(1, 0.85f, 0.2f, 1);
  m->_titleTextStyleSettings.alignment = ui::ETextAnchor::MIDDLE_CENTER;
  m->_infoTextStyleSettings.fontSize = 24;
  m->_infoTextStyleSettings.textColor = Color::White();
  m->_buttonTextStyleSettings.fontSize = 30;
  m->_buttonTextStyleSettings.hasBackground = true;
  m->_buttonTextStyleSettings.background = Color(0.05f, 0.45f, 0.95f, 1);
  m->Initialise();
  std::shared_ptr<VeltoDebugMenu> system;
  for (const auto& root : VeltoDebugMenuManager::_pRootMenus())
    if (root->_pDebugMenuName() == "SYSTEM INFO") system = root;
  ASSERT_NE(system, nullptr);
  m->NavigateTo(system);
  RenderFrame();  // fonts are baked for the sizes the first pass asked for
  Image image = RenderFrame();
  ASSERT_EQ(image.width, WIDTH);

  // The graphics facts come from the live context.
  const auto* columns = dynamic_cast<const VeltoDebugMenu_TwoInfoColumns*>(system.get());
  ASSERT_NE(columns, nullptr);
  const std::string right = columns->_pSecondColumnDebugInfo().value_or("");
  EXPECT_NE(right.find("GraphicsDeviceType: OPENGL_CORE\n\r"), std::string::npos) << right;
  EXPECT_EQ(right.find("GraphicsDeviceName: Null Device"), std::string::npos);

  // Three filled cells ("...", "QUALITY", "DEVICE ANALYSER") in the first
  // row, three dimmed placeholders in the second.
  const Rect firstRow{m->_menuButtonArea.x, m->_menuButtonArea.y, m->_menuButtonArea.width, m->_menuButtonArea.height / 2};
  const Rect secondRow{firstRow.x, firstRow.y + firstRow.height, firstRow.width, firstRow.height};
  const int cellPixels = static_cast<int>(m->GetButtonWidth(system.get()) * m->GetButtonHeight(system.get()));
  EXPECT_GT(CountIn(image, firstRow, IsButtonFill), cellPixels) << "the real buttons are filled";
  EXPECT_EQ(CountIn(image, secondRow, IsButtonFill), 0) << "placeholders are dimmed";
  EXPECT_GT(CountIn(image, m->_menuTitleArea, IsTitleText), 20) << "the title";
  EXPECT_GT(CountIn(image, m->_menuInfoDisplayArea, IsInfoText), 100) << "the information text";

  const auto folder = std::filesystem::path(WAREHOUSE_TEST_HELPERS_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  ImageFile::SavePng(image, (folder / "debug_menu_system_info.png").string());
}

}  // namespace
