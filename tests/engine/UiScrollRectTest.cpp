// Scroll views: normalized position, clamped and elastic movement, inertia
// and the scroll wheel, driven through the event system.

#include <cmath>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

namespace uitest {
namespace {

// A 200 x 200 viewport at (100, 100) over a 600-high content whose top
// starts at the viewport's top: 400 units of content are hidden below.
class UiScrollRectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    es = MakeEventSystem();
    es->SetPixelDragThreshold(0);
    Canvas* canvas = MakeCanvas("Canvas");
    Image* viewImage = MakeImage(canvas, "Viewport", {100, 100, 200, 200}, Color::Clear());
    viewport = viewImage->rectTransform();
    viewport->gameObject()->AddComponent<RectMask2D>();
    GameObject* go = GameObject::Create("Content");
    go->transform()->SetParent(viewport->transform(), false);
    content = RectTransform::Ensure(go);
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 600});
    content->SetAnchoredPosition({0, 0});
    scroll = viewport->gameObject()->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetMovementType(EMovementType::CLAMPED);
    scroll->SetInertia(false);
  }

  // Press at y0, nudge one pixel (the drag starts there), then move to y1.
  void DragVertically(float y0, float y1) {
    Pointer()->Drag({{200, y0}, {200, y0 + 1}, {200, y1 + 1}});
    StepFrames(5);
  }

  EventSystem* es = nullptr;
  RectTransform* viewport = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(UiScrollRectTest, DraggingMovesTheContentAndTheNormalizedPosition) {
  StepFrame();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-5f);  // showing the top
  DragVertically(150, 300);  // up by 150: further down the content comes into view
  EXPECT_NEAR(content->anchoredPosition().y, 150, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.625f, 1e-5f);
  EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-5f);  // horizontal scrolling is off
}

TEST_F(UiScrollRectTest, ClampedMovementStopsAtTheEdges) {
  struct Case {
    float from, to;
    float expectedY, expectedNormalized;
  } cases[] = {{110, 290, 180, 0.55f}, {110, 290, 360, 0.1f}, {110, 290, 400, 0}, {290, 110, 220, 0.45f},
               {290, 110, 40, 0.9f},   {290, 110, 0, 1}};
  for (const Case& c : cases) {
    DragVertically(c.from, c.to);
    StepFrame();
    EXPECT_NEAR(content->anchoredPosition().y, c.expectedY, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.expectedNormalized, 1e-4f);
  }
}

TEST_F(UiScrollRectTest, SettingTheNormalizedPositionMovesAndTheClampHolds) {
  scroll->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-5f);
  scroll->SetVerticalNormalizedPosition(-1.0f);  // past the end
  StepFrame();
  EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-5f);
}

TEST_F(UiScrollRectTest, ElasticContentStretchesLessThanThePullAndSpringsBack) {
  scroll->SetMovementType(EMovementType::ELASTIC);
  Pointer()->Drag({{200, 150}, {200, 151}, {200, 51}});  // pulling the top down by 100
  StepFrames(3);
  const float stretched = content->anchoredPosition().y;
  EXPECT_LT(stretched, 0.0f);
  EXPECT_GT(stretched, -100.0f);  // less than the pull
  StepFrames(3);
  StepSeconds(1.0);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);
}

TEST_F(UiScrollRectTest, InertiaCoastsAndSlowsDownWithinTheClamp) {
  scroll->SetInertia(true);
  Pointer()->Drag({{200, 120}, {200, 121}, {200, 141}, {200, 161}, {200, 181}});
  StepFrames(5);  // released
  const float atRelease = content->anchoredPosition().y;
  EXPECT_GT(scroll->velocity().y, 0.0f);
  StepFrames(10);
  const float later = content->anchoredPosition().y;
  EXPECT_GT(later, atRelease);  // still moving on
  StepSeconds(5.0);
  EXPECT_EQ(scroll->velocity().y, 0.0f);
  EXPECT_LE(content->anchoredPosition().y, 400.0f + 1e-3f);
}

TEST_F(UiScrollRectTest, TheWheelScrollsTheViewUnderThePointer) {
  scroll->SetScrollSensitivity(10);
  Pointer()->PointerMove({200, 200}).Scroll({0, -3}).NextFrame();
  StepFrames(2);
  EXPECT_NEAR(content->anchoredPosition().y, 30, 1e-3f);
  Pointer()->Scroll({0, 100}).NextFrame();  // back past the top: clamped
  StepFrames(2);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

TEST_F(UiScrollRectTest, ContentThatFitsDoesNotMove) {
  content->SetSizeDelta({0, 150});
  DragVertically(150, 250);
  StepFrame();
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-5f);  // nothing hidden: 0
}

}  // namespace
}  // namespace uitest
