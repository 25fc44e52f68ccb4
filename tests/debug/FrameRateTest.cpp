/*
 * Checks the frame rate measurement and the two components that write it into a label. Frames are
 * counted until a deadline passes, and the count is then divided by the nominal period, not by the
 * time that really went by. The test clock is advanced by hand, so the expected rates are exact up
 * to rounding.
 */
#include <gtest/gtest.h>

#include "debug/framerate/DebugFPSDisplay.h"
#include "debug/framerate/FrameRateTracker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Text.h"

namespace {

using VeltoEngine::FrameRateTracker;

class FrameRateTest : public engine::testing::EngineTest {};

TEST_F(FrameRateTest, TheTrackerMeasuresOncePerPeriod) {
  clock().Advance(10);
  FrameRateTracker tracker(0.5f);
  tracker.Reset();
  // Reset set the deadline half a second ahead. Thirty updates reach only 0.49 s, and the next
  // one, at 0.51 s, measures 31 / 0.5 = 62.
  for (int i = 0; i < 30; ++i) {
    clock().Advance(0.49 / 30);
    tracker.Update();
  }
  EXPECT_EQ(tracker._pCurrentFps(), 0) << "no measurement before the period ends";
  clock().Advance(0.02);
  tracker.Update();
  EXPECT_FLOAT_EQ(tracker._pCurrentFps(), 62);  // 31 frames over the nominal 0.5 s

  FrameRateTracker unreset;
  // The clock already stands past 10 s, so the first update is overdue and counts one frame: 1 /
  // 0.5 = 2.
  unreset.Update();  // next measuring time 0: measured at once
  EXPECT_FLOAT_EQ(unreset._pCurrentFps(), 2);

  struct Case {
    float period, expected;
  } periods[] = {{-1, 0.5f}, {0, 0.5f}, {0.25f, 0.25f}};
  for (const Case& c : periods) EXPECT_FLOAT_EQ(FrameRateTracker(c.period)._pMeasurePeriod(), c.expected);
  tracker.Reset();
  EXPECT_EQ(tracker._pCurrentFps(), 0);
}

TEST_F(FrameRateTest, TheCounterWritesEachWindowOfOneSecond) {
  engine::GameObject* go = engine::GameObject::Create("counter");
  auto* label = go->AddComponent<engine::ui::Text>();
  auto* counter = go->AddComponent<FPSCounter>();
  counter->text = label;
  std::vector<std::string> written;
  for (int i = 0; i < 60 * 5 + 5; ++i) {
    StepFrame(1.0 / 60.0);
    if (!label->text().empty()) written.push_back(label->text());
    // Clearing the label after each frame makes every write show up exactly once in the list.
    label->SetText("");
  }
  EXPECT_GE(written.size(), 4u);
  EXPECT_LE(written.size(), 5u);
  for (const std::string& w : written) EXPECT_TRUE(w == "60" || w == "61") << w;
}

TEST_F(FrameRateTest, TheDisplayHidesItsRootAndShowsTheRateInItsLabel) {
  engine::GameObject* root = engine::GameObject::Create("root");
  engine::GameObject* go = engine::GameObject::Create("display");
  // The object stays inactive until its fields are filled in, so the display finds them when it
  // starts. The hidden root is a separate object; hiding it does not stop the display.
  go->SetActive(false);
  auto* display = go->AddComponent<DebugFPSDisplay>();
  auto* label = go->AddComponent<engine::ui::Text>();
  display->_uiRoot = root;
  display->_brumeUIText = label;
  display->_displayType = DebugFPSDisplay::EDisplayType::UITEXT;
  display->_decimalPlaces = 1;
  go->SetActive(true);
  EXPECT_FALSE(root->activeSelf());
  StepFrames(40, 1.0 / 60.0);
  // The 31st frame passes the deadline; the count is divided by the
  // nominal period.
  EXPECT_EQ(label->text(), "62.0");

  struct Case {
    engine::ui::ETextAnchor anchor;
    engine::Vector2 pos;
  } anchors[] = {{engine::ui::ETextAnchor::UPPER_LEFT, {0, 0}},
                 {engine::ui::ETextAnchor::UPPER_CENTER, {0.5f, 0}},
                 {engine::ui::ETextAnchor::MIDDLE_RIGHT, {1, 0.5f}},
                 {engine::ui::ETextAnchor::LOWER_CENTER, {0.5f, 1}}};
  for (const Case& c : anchors) EXPECT_EQ(DebugFPSDisplay::OnGuiTextPosNorm(c.anchor), c.pos);
}

}  // namespace
