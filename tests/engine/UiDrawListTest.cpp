// What the UI hands the renderer: quads in draw order, with group alpha,
// control tints, clipping and textures.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// Builds the draw list on demand and reads single quads back from it. A quad takes four vertices
// in a row, so quad `i` begins at vertex `i * 4`; quad 2, for example, begins at vertex 8. Colours
// are stored packed, which is why computed values are compared with a tolerance of 1/255.
class UiDrawListTest : public UiTest {
 protected:
  // Fills a new list on each call, so nothing is left over from an earlier build. The result is a
  // snapshot: after a change to the UI a test has to build again to see it.
  UiDrawList Build() {
    UiDrawList list;
    UiLayout::Get().BuildDrawList(list);
    return list;
  }
  // The colour of quad `i` (all four corners share it).
  static Color QuadColor(const UiDrawList& list, size_t i) { return UnpackColor(list.vertices[i * 4].color); }
  static Vector2 QuadMin(const UiDrawList& list, size_t i) { return list.vertices[i * 4].position; }
};

TEST_F(UiDrawListTest, CanvasesDrawInSortingOrderAndChildrenInHierarchyOrder) {
  // The canvas that belongs on top is made first, so creation order alone would give the wrong
  // result. The lower canvas draws B1, its child, then B2, and the red quad comes last.
  Canvas* top = MakeCanvas("Top", 10);
  Canvas* bottom = MakeCanvas("Bottom", -1);
  MakeImage(top, "T", {0, 0, 10, 10}, Color::Red());
  Image* b1 = MakeImage(bottom, "B1", {0, 0, 10, 10}, Color::Green());
  MakeImage(b1, "B1child", {0, 0, 10, 10}, Color::Blue());
  MakeImage(bottom, "B2", {0, 0, 10, 10}, Color::White());
  const UiDrawList list = Build();
  ASSERT_EQ(list.QuadCount(), 4u);
  EXPECT_EQ(QuadColor(list, 0), Color::Green());
  EXPECT_EQ(QuadColor(list, 1), Color::Blue());
  EXPECT_EQ(QuadColor(list, 2), Color::White());
  EXPECT_EQ(QuadColor(list, 3), Color::Red());
  EXPECT_EQ(list.screenWidth, SCREEN_W);
}

TEST_F(UiDrawListTest, GroupAlphaMultipliesAndAFullyFadedPanelDrawsNothing) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* panel = MakeImage(canvas, "Panel", {0, 0, 100, 100}, Color{1, 1, 1, 0.8f});
  CanvasGroup* group = panel->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  MakeImage(panel, "Child", {0, 0, 10, 10}, Color{0, 0, 1, 1});
  UiDrawList list = Build();
  ASSERT_EQ(list.QuadCount(), 2u);
  // The image's own alpha and the group's are multiplied: 0.8 * 0.5 = 0.4 for the panel and 1 *
  // 0.5 for the child. The group acts on its own object as well as on what is below it.
  EXPECT_NEAR(QuadColor(list, 0).a, 0.4f, 1.0f / 255);
  EXPECT_NEAR(QuadColor(list, 1).a, 0.5f, 1.0f / 255);
  // At alpha 0 both quads are left out of the list instead of being drawn transparent.
  group->SetAlpha(0);
  list = Build();
  EXPECT_EQ(list.QuadCount(), 0u);
  group->SetAlpha(7);  // out of range: clamped
  EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(UiDrawListTest, NestedCanvasesHideWhenSwitchedOffAndOverrideTheSorting) {
  Canvas* root = MakeCanvas("Root");
  Image* screenA = MakeImage(root, "ScreenA", {0, 0, 10, 10}, Color::Red());
  // The nested canvas sits on the same object as the red image, so that image belongs to it and
  // follows its sorting and its enabled state.
  Canvas* nestedA = screenA->gameObject()->AddComponent<Canvas>();
  MakeImage(root, "ScreenB", {0, 0, 10, 10}, Color::Green());
  EXPECT_FALSE(nestedA->isRootCanvas());
  EXPECT_EQ(nestedA->rootCanvas(), root);
  UiDrawList list = Build();
  ASSERT_EQ(list.QuadCount(), 2u);
  EXPECT_EQ(QuadColor(list, 0), Color::Red());  // hierarchy order while not overriding
  // The sorting order takes effect only together with the override; until then the nested canvas
  // keeps its place in the hierarchy.
  nestedA->SetOverrideSorting(true);
  nestedA->SetSortingOrder(3);
  list = Build();
  EXPECT_EQ(QuadColor(list, 1), Color::Red());  // now above its parent canvas
  nestedA->SetEnabled(false);
  list = Build();
  ASSERT_EQ(list.QuadCount(), 1u);
  EXPECT_EQ(QuadColor(list, 0), Color::Green());
}

TEST_F(UiDrawListTest, MasksClipAndDropQuadsOutsideThem) {
  Canvas* canvas = MakeCanvas("Canvas");
  // The mask covers 100 to 150 on both axes, and the children are placed relative to it. Inside
  // covers 110 to 120. Across covers 140 to 170, so it is kept and left to the clip rectangle.
  // Outside begins at x = 160 and is dropped from the list.
  RectTransform* viewport = MakeRect(canvas, "Viewport", {100, 100, 50, 50});
  viewport->gameObject()->AddComponent<RectMask2D>();
  MakeImage(viewport, "Inside", {10, 10, 10, 10});
  MakeImage(viewport, "Across", {40, 40, 30, 30});
  MakeImage(viewport, "Outside", {60, 0, 10, 10});
  MakeImage(canvas, "Unmasked", {300, 300, 10, 10});
  const UiDrawList list = Build();
  ASSERT_EQ(list.QuadCount(), 3u);
  // Quads with the same clipping share a command: the two masked ones need 2 * 6 = 12 indices. The
  // unmasked image needs a second command because its clip state differs.
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_TRUE(list.commands[0].clipped);
  EXPECT_EQ(list.commands[0].clip, (Rect{100, 100, 50, 50}));
  EXPECT_EQ(list.commands[0].indexCount, 12u);
  EXPECT_FALSE(list.commands[1].clipped);
}

TEST_F(UiDrawListTest, SpritesDrawTheirTextureRegion) {
  Texture2D* texture = Texture2D::Create(64, 32, "Atlas");
  Canvas* canvas = MakeCanvas("Canvas");
  Image* image = MakeImage(canvas, "Icon", {0, 0, 32, 32});
  image->SetSprite(Sprite::Create(texture, Rect{32, 0, 32, 32}, "Icon"));
  const UiDrawList list = Build();
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, EUiTexture::IMAGE);
  EXPECT_EQ(list.commands[0].image, texture);
  // The sprite is the right half of a 64 wide texture, so u runs from 32 / 64 = 0.5 to 1, and v
  // covers the full height. Vertices 0 and 2 are opposite corners of the quad.
  EXPECT_EQ(list.vertices[0].uv, Vector2(0.5f, 0));
  EXPECT_EQ(list.vertices[2].uv, Vector2(1, 1));
}

TEST_F(UiDrawListTest, ButtonsTintTheirGraphicByState) {
  MakeEventSystem();
  Canvas* canvas = MakeCanvas("Canvas");
  Button* button = MakeButton(canvas, "Play", {100, 100, 100, 50});
  ColorBlock colors;
  colors.pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
  colors.disabledColor = Color{1, 1, 1, 0.25f};
  button->SetColors(colors);
  // Pointer() scripts the input, and stepping frames plays it. The button's state and tint are
  // read only after that.
  Pointer()->PointerDown({150, 125}).NextFrame();
  StepFrames(2);
  EXPECT_EQ(button->currentSelectionState(), ESelectionState::PRESSED);
  EXPECT_NEAR(QuadColor(Build(), 0).r, 0.5f, 1.0f / 255);
  Pointer()->PointerUp().NextFrame();
  StepFrames(2);
  EXPECT_EQ(button->currentSelectionState(), ESelectionState::HIGHLIGHTED);  // the mouse still hovers
  // A group on the canvas reaches the button below it, and being disabled wins over the mouse that
  // still hovers there.
  canvas->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
  StepFrame();
  EXPECT_EQ(button->currentSelectionState(), ESelectionState::DISABLED);
  EXPECT_NEAR(QuadColor(Build(), 0).a, 0.25f, 1.0f / 255);
}

TEST_F(UiDrawListTest, TheRenderStagePassesTheListToTheSink) {
  Canvas* canvas = MakeCanvas("Canvas");
  MakeImage(canvas, "A", {0, 0, 10, 10});
  int frames = 0;
  size_t quads = 0;
  // The sink receives the list once per stepped frame, so the test needs no Build() of its own.
  // `quads` holds the count of the latest frame.
  UiLayout::Get().SetDrawSink([&](const UiDrawList& list) {
    ++frames;
    quads = list.QuadCount();
  });
  StepFrames(2);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(quads, 1u);
}

}  // namespace
}  // namespace uitest
