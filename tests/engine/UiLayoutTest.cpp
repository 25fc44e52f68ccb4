// Rectangle layout: anchors, pivots, offsets, canvas scaling, the safe
// area, world corners through a camera, and layout groups.

#include <cmath>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/SafeArea.h"

namespace uitest {
namespace {

// Each test builds a small tree with the fixture's helpers, sets layout values through the setters
// and compares screenRect() with pixel values worked out by hand. Rectangles are given by their
// lower-left corner with y growing upwards, and on the fixture's 800 x 600 screen an unscaled
// canvas has one unit per pixel. Many checks read a rectangle straight after the setters and again
// after a layout pass or a frame, so both ways of getting it must agree. Tests that loop over
// screen sizes set the resolution before making the canvas and destroy that canvas before the next
// row.
void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// The size is the anchor span times the parent size, plus sizeDelta. The pivot point lies at the
// pivot's fraction of the anchor span, moved by anchoredPosition, and the corner is that point
// minus pivot times size. For "stretched across the top" the width is 400 - 20 = 380 and the pivot
// point is (300, 340), so the corner is (300 - 190, 340 - 80) = (110, 260).
struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expectedScreen;  // inside a 400 x 300 parent whose corner is at (100, 50)
};

class UiLayoutTest : public UiTest {};

TEST_F(UiLayoutTest, AnchorsPivotsAndOffsetsPlaceTheRectangleInItsParent) {
  // Pivots are not limited to 0..1. In the last row the pivot point is the parent's centre (300,
  // 200), so a 10 x 10 box with pivot (2, -1) starts at (300 - 20, 200 + 10) = (280, 210).
  const AnchorCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 175, 100, 50}},
      {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {260, 155, 100, 50}},
      {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {15, -25}, {200, 100}, {115, 225, 200, 100}},
      {"bottom-right corner, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, {445, 55, 50, 50}},
      {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 300}},
      {"stretched, inset by negative size", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 70, 380, 260}},
      {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 80}, {110, 260, 380, 80}},
      {"middle half", {0.25f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 125, 200, 150}},
      {"pivot outside the rectangle", {0.5f, 0.5f}, {0.5f, 0.5f}, {2, -1}, {0, 0}, {10, 10}, {280, 210, 10, 10}},
  };
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* parent = MakeRect(canvas, "Parent", {100, 50, 400, 300});
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = GameObject::Create(c.name);
    go->transform()->SetParent(parent->transform(), false);
    RectTransform* rt = RectTransform::Ensure(go);
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchoredPosition);
    // No layout pass has run since the setters, so the query itself must take the new values into
    // account.
    ExpectRect(rt->screenRect(), c.expectedScreen);
    UiLayout::Get().Update();  // the frame's pass agrees with the query
    ExpectRect(rt->screenRect(), c.expectedScreen);
    EXPECT_NEAR(rt->rect().width, c.expectedScreen.width, 1e-3f);
    // rect() is in local space with the pivot as origin, so its left edge is minus the pivot's
    // share of the width: -20 for the row with pivot 2 and width 10.
    EXPECT_NEAR(rt->rect().x, -c.pivot.x * c.expectedScreen.width, 1e-3f);
  }
}

TEST_F(UiLayoutTest, OffsetsRoundTripThroughSizeAndPosition) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* rt = MakeRect(canvas, "R", {0, 0, 10, 10});
  rt->SetAnchors({0, 0}, {1, 1});
  // An off-centre pivot makes the test stricter: the offsets describe the corners against the
  // anchors, so the pivot must not show in the results.
  rt->SetPivot({0.25f, 0.75f});
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  // The insets are 10 + 30 = 40 across and 20 + 40 = 60 down, which leaves 760 x 540 of the
  // screen.
  ExpectRect(rt->screenRect(), {10, 20, SCREEN_W - 40.0f, SCREEN_H - 60.0f});
  // The lower corner was set first, so finding it unchanged shows that SetOffsetMax moved only the
  // upper corner.
  EXPECT_NEAR(rt->offsetMin().x, 10, 1e-4f);
  EXPECT_NEAR(rt->offsetMin().y, 20, 1e-4f);
  EXPECT_NEAR(rt->offsetMax().x, -30, 1e-4f);
  EXPECT_NEAR(rt->offsetMax().y, -40, 1e-4f);
  // sizeDelta is offsetMax minus offsetMin: -30 - 10 = -40 and -40 - 20 = -60.
  EXPECT_NEAR(rt->sizeDelta().x, -40, 1e-4f);
  EXPECT_NEAR(rt->sizeDelta().y, -60, 1e-4f);
}

TEST_F(UiLayoutTest, InsetFromAParentEdgeAndSizeAlongAnAxis) {
  // Equally sized list views against the top edge of a 300-high content.
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* content = MakeRect(canvas, "Content", {0, 0, 200, 300});
  // The inset runs down from the top edge while y counts up from the bottom, so y = 300 - inset -
  // size; the second row gives 300 - 5 - 40 = 255.
  struct Case {
    float inset, size;
    float expectedY;
  } cases[] = {{0, 100, 200}, {5, 40, 255}, {115, 100, 85}};
  for (const Case& c : cases) {
    RectTransform* view = MakeRect(content, "View", {0, 0, 10, 10});
    view->SetInsetAndSizeFromParentEdge(EEdge::TOP, c.inset, c.size);
    // The second call works on the horizontal axis and must leave the vertical placement of the
    // first call as it was.
    view->SetInsetAndSizeFromParentEdge(EEdge::LEFT, 7, 50);
    ExpectRect(view->screenRect(), {7, c.expectedY, 50, c.size});
  }
  RectTransform* stretched = MakeRect(content, "Stretched", {0, 0, 10, 10});
  stretched->SetAnchors({0, 0}, {1, 0});
  // The anchors span the full 200 units of the parent, so a width of 150 has to be stored as a
  // sizeDelta of 150 - 200 = -50.
  stretched->SetSizeWithCurrentAnchors(EAxis::HORIZONTAL, 150);
  EXPECT_NEAR(stretched->rect().width, 150, 1e-4f);
  EXPECT_NEAR(stretched->sizeDelta().x, -50, 1e-4f);
}

TEST_F(UiLayoutTest, AParentResizeKeepsAnchoredPositions) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* parent = MakeRect(canvas, "Parent", {0, 0, 400, 300});
  GameObject* go = GameObject::Create("Child");
  go->transform()->SetParent(parent->transform(), false);
  RectTransform* child = RectTransform::Ensure(go);
  // Anchored to the parent's top-right corner with a centred pivot: the pivot point is (400 - 30,
  // 300 - 40) = (370, 260), and half the size less gives (360, 250).
  child->SetAnchors({1, 1}, {1, 1});
  child->SetSizeDelta({20, 20});
  child->SetAnchoredPosition({-30, -40});
  ExpectRect(child->screenRect(), {360, 250, 20, 20});
  // MakeRect gave the parent a lower-left pivot, so it grows up and to the right and its corner
  // stays at the origin. The child follows the top-right corner by 200 on both axes.
  parent->SetSizeDelta({600, 500});
  StepFrame();
  ExpectRect(child->screenRect(), {560, 450, 20, 20});
  EXPECT_EQ(child->anchoredPosition(), Vector2(-30, -40));
}

TEST_F(UiLayoutTest, MovingTheTransformMovesTheRectangle) {
  // A pointer image placed at a world point of the canvas (overlay canvas:
  // world units are screen pixels).
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* parent = MakeRect(canvas, "Parent", {100, 100, 400, 300});
  GameObject* go = GameObject::Create("Pointer");
  go->transform()->SetParent(parent->transform(), false);
  RectTransform* pointer = RectTransform::Ensure(go);
  // Anchors and pivot stay as Ensure leaves them; the expected numbers below rely on both being at
  // the centre.
  pointer->SetSizeDelta({10, 10});
  // The transform is written directly here, and the rectangle must turn this world position back
  // into an anchored position.
  go->transform()->SetPosition({250, 150, 0});
  ExpectRect(pointer->screenRect(), {245, 145, 10, 10});
  // The parent's centre is (300, 250): the pivot sits 50 left and 100 below it.
  EXPECT_NEAR(pointer->anchoredPosition().x, -50, 1e-3f);
  EXPECT_NEAR(pointer->anchoredPosition().y, -100, 1e-3f);
  // A frame must not put the rectangle back to where it stood before the transform was moved.
  StepFrame();
  ExpectRect(pointer->screenRect(), {245, 145, 10, 10});
}

TEST_F(UiLayoutTest, ReparentingKeepsTheAnchoredPositionUnlessTheWorldPositionStays) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* a = MakeRect(canvas, "A", {0, 0, 200, 200});
  RectTransform* b = MakeRect(canvas, "B", {300, 300, 400, 200});
  RectTransform* child = MakeRect(a, "Child", {10, 20, 30, 30});
  // With false the anchored position (10, 20) is kept and now counts from B's corner, so the child
  // lands at (310, 320).
  child->transform()->SetParent(b->transform(), false);
  ExpectRect(child->screenRect(), {310, 320, 30, 30});
  // With true the place on the screen is kept instead, so the anchored position has to change: A's
  // corner is the origin and the stored value becomes 310.
  child->transform()->SetParent(a->transform(), true);
  ExpectRect(child->screenRect(), {310, 320, 30, 30});
  EXPECT_NEAR(child->anchoredPosition().x, 310, 1e-3f);
}

TEST_F(UiLayoutTest, ScaleFactorAndReferenceResolutionScaling) {
  // The ratios are screen size over the 1280 x 720 reference. A weight of 0 takes the width ratio
  // and 1 the height ratio, 1440 / 720 = 2. For 640 x 1440, EXPAND picks the smaller ratio 0.5 and
  // SHRINK the larger one 2. A plain average in the blended row would give 1.25 instead of 1.
  struct Case {
    EScaleMode mode;
    EScreenMatchMode match;
    float weight;
    int screenW, screenH;
    float expectedScale;
  } cases[] = {
      {EScaleMode::CONSTANT_PIXEL_SIZE, EScreenMatchMode::MATCH_WIDTH_OR_HEIGHT, 0, 800, 600, 1.5f},
      {EScaleMode::SCALE_WITH_SCREEN_SIZE, EScreenMatchMode::MATCH_WIDTH_OR_HEIGHT, 0, 1920, 1080, 1.5f},
      {EScaleMode::SCALE_WITH_SCREEN_SIZE, EScreenMatchMode::MATCH_WIDTH_OR_HEIGHT, 1, 640, 1440, 2.0f},
      // Width ratio 0.5, height ratio 2: the log-space blend at 0.5 is 1.
      {EScaleMode::SCALE_WITH_SCREEN_SIZE, EScreenMatchMode::MATCH_WIDTH_OR_HEIGHT, 0.5f, 640, 1440, 1.0f},
      {EScaleMode::SCALE_WITH_SCREEN_SIZE, EScreenMatchMode::EXPAND, 0, 640, 1440, 0.5f},
      {EScaleMode::SCALE_WITH_SCREEN_SIZE, EScreenMatchMode::SHRINK, 0, 640, 1440, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedScale);
    Screen::SetResolution(c.screenW, c.screenH, false);
    Canvas* canvas = MakeCanvas("Scaled");
    CanvasScaler* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(c.mode);
    // This factor is set in every row but counts only for CONSTANT_PIXEL_SIZE; the 0.5, 1 and 2
    // rows would fail if it leaked into the screen-size modes.
    scaler->SetScaleFactor(1.5f);
    scaler->SetReferenceResolution({1280, 720});
    scaler->SetScreenMatchMode(c.match);
    scaler->SetMatchWidthOrHeight(c.weight);
    // The scale is read without stepping a frame, so it must already reflect the scaler's
    // settings.
    EXPECT_NEAR(canvas->scaleFactor(), c.expectedScale, 1e-5f);
    // The root covers the screen in canvas units; a 100-unit box is 100 x scale pixels.
    const Rect root = canvas->rectTransform()->rect();
    // At scale 0.5 a 640-pixel screen is 1280 canvas units wide; multiplying back must give the
    // pixel width.
    EXPECT_NEAR(root.width * c.expectedScale, static_cast<float>(c.screenW), 1e-2f);
    RectTransform* box = MakeRect(canvas, "Box", {10, 10, 100, 100});
    ExpectRect(box->screenRect(), {10 * c.expectedScale, 10 * c.expectedScale, 100 * c.expectedScale,
                                   100 * c.expectedScale}, 1e-2f);
    // The canvas goes before the resolution changes again, so each row lays out only its own tree.
    DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(UiLayoutTest, SafeAreaAnchorsCoverExactlyTheSafeArea) {
  // The rows cover the full screen, a portrait screen with 90 pixels cut at the bottom and 2340 -
  // 90 - 2130 = 120 at the top, and a landscape one with 132 cut on both sides.
  struct Case {
    int w, h;
    Rect safe;
  } cases[] = {{800, 600, {0, 0, 800, 600}}, {1080, 2340, {0, 90, 1080, 2130}}, {2340, 1080, {132, 0, 2076, 1080}}};
  for (const Case& c : cases) {
    Screen::SetResolution(c.w, c.h, false);
    DeviceSafeArea::SetOverride(c.safe);
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* go = GameObject::Create("Safe");
    go->transform()->SetParent(canvas->transform(), false);
    RectTransform* rt = RectTransform::Ensure(go);
    ASSERT_TRUE(FitToSafeArea(*rt, DeviceSafeArea::Get(), {static_cast<float>(c.w), static_cast<float>(c.h)}));
    ExpectRect(rt->screenRect(), c.safe, 1e-2f);
    // The anchors are fractions of the screen, so the portrait row expects 90 / 2340, about
    // 0.0385.
    EXPECT_NEAR(rt->anchorMin().y, c.safe.y / static_cast<float>(c.h), 1e-6f);
    DestroyImmediate(canvas->gameObject());
  }
  // The override is static state that would outlive this test; once cleared, the screen's own safe
  // area must be reported again.
  DeviceSafeArea::ClearOverride();
  EXPECT_EQ(DeviceSafeArea::Get(), Screen::safeArea());
}

TEST_F(UiLayoutTest, CameraCanvasCornersProjectBackOntoTheScreen) {
  GameObject* camGo = GameObject::Create("UICamera");
  camGo->transform()->SetPosition({3, 2, -5});
  // Turning and moving the camera keeps the canvas plane off the world axes, so code that ignored
  // the camera's pose would fail.
  camGo->transform()->SetRotation(EulerDegrees({10, 20, 0}));
  Camera* camera = camGo->AddComponent<Camera>();
  camera->SetFieldOfView(50);
  Canvas* canvas = MakeCanvas("CameraCanvas");
  canvas->SetRenderMode(ERenderMode::SCREEN_SPACE_CAMERA);
  canvas->SetWorldCamera(camera);
  canvas->SetPlaneDistance(12);
  RectTransform* box = MakeRect(canvas, "Box", {100, 150, 200, 120});
  Vector3 corners[4];
  box->GetWorldCorners(corners);
  // Corners run from the lower left to upper left, upper right and lower right; callers that index
  // the array depend on this order.
  const Vector2 expected[4] = {{100, 150}, {100, 270}, {300, 270}, {300, 150}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 s = camera->WorldToScreenPoint(corners[i]);
    EXPECT_NEAR(s.x, expected[i].x, 0.05f) << i;
    EXPECT_NEAR(s.y, expected[i].y, 0.05f) << i;
    EXPECT_NEAR(s.z, 12, 1e-3f) << i;  // on the plane of the canvas
  }
  // The corners are world points in front of the camera, but screenRect() still answers in pixels.
  ExpectRect(box->screenRect(), {100, 150, 200, 120});

  // A screen point onto the canvas plane and back through the camera.
  Vector3 world;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(*canvas->rectTransform(), {321, 123}, camera, world));
  const Vector2 back = RectTransformUtility::WorldToScreenPoint(camera, world);
  EXPECT_NEAR(back.x, 321, 0.05f);
  EXPECT_NEAR(back.y, 123, 0.05f);
  // Both points have a y inside the box's 150..270; only x decides, with 150 inside 100..300 and
  // 350 past the right edge.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*box, {150, 200}, camera));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*box, {350, 200}, camera));
  // A pointer moved to that world point shows at the screen point.
  RectTransform* pointer = MakeRect(canvas, "Pointer", {0, 0, 10, 10});
  // SetPosition places the pivot. With the lower-left pivot from MakeRect the centre would be 5
  // pixels right of and above the point.
  pointer->SetPivot({0.5f, 0.5f});
  pointer->transform()->SetPosition(world);
  EXPECT_NEAR(RectCenter(pointer->screenRect()).x, 321, 0.05f);
  EXPECT_NEAR(RectCenter(pointer->screenRect()).y, 123, 0.05f);
}

TEST_F(UiLayoutTest, OverlayScreenPointsAreCanvasWorldPoints) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* box = MakeRect(canvas, "Box", {100, 150, 200, 120});
  Vector3 world;
  // An overlay canvas has no camera, so null is passed.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(*canvas->rectTransform(), {40, 60}, nullptr, world));
  EXPECT_NEAR(world.x, 40, 1e-4f);
  EXPECT_NEAR(world.y, 60, 1e-4f);
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*box, {110, 160}, nullptr, local));
  EXPECT_NEAR(local.x, 10, 1e-4f);  // the box's pivot is its lower-left corner
  EXPECT_NEAR(local.y, 10, 1e-4f);
}

TEST_F(UiLayoutTest, VerticalLayoutGroupStacksActiveChildren) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* list = MakeRect(canvas, "List", {50, 100, 300, 400});
  auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The values act as left, right, top and bottom: x = 50 + 10, width = 300 - 20 = 280, and the
  // first child starts 5 below the top.
  group->SetPadding({10, 10, 5, 0});
  group->SetSpacing(4);
  // This replaces the children's own width of 50 with the free width; their heights of 30 and 20
  // are kept.
  group->SetControlChildCrossSize(true);
  RectTransform* a = MakeRect(list, "A", {0, 0, 50, 30});
  RectTransform* hidden = MakeRect(list, "Hidden", {0, 0, 50, 99});
  RectTransform* b = MakeRect(list, "B", {0, 0, 50, 20});
  // An inactive child must take neither height nor spacing; if counted, it would push B down by 99
  // + 4 to 338.
  hidden->gameObject()->SetActive(false);
  StepFrame();
  // The list's top is at 500: A from 495 down, B 4 below it.
  ExpectRect(a->screenRect(), {60, 465, 280, 30});
  ExpectRect(b->screenRect(), {60, 441, 280, 20});
}

}  // namespace
}  // namespace uitest
