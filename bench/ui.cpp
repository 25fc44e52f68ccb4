// UI layout and hit-testing: 2,000 elements (40 panels of 49 images and
// their labels' rectangles) laid out and hit-tested once per frame.
#include <benchmark/benchmark.h>

#include "bench/support/BenchGoal.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kPanels = 40;
constexpr int kPerPanel = 49;  // 40 panels + 40 x 49 images = 2,000 elements

RectTransform* MakeRect(Transform* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                        Vector2 size) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  RectTransform* rt = RectTransform::Ensure(go);
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

struct World {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::vector<RectTransform*> panels;
  int elements = 0;

  World() {
    ResetEngine();
    Time::SetClock(clock);
    Screen::SetResolution(1920, 1080, false);
    Canvas* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    for (int p = 0; p < kPanels; ++p) {
      // Spreads the 40 panels over 8 columns and 5 rows, with each panel's anchors covering one
      // grid slot. Panel 10 is in column 2, row 1, so its anchors run from (0.25, 0.2) to (0.375,
      // 0.4). The size delta of -4 then leaves a gap between neighbours.
      const float x = static_cast<float>(p % 8) / 8.0f, y = static_cast<float>(p / 8) / 5.0f;
      RectTransform* panel = MakeRect(canvas->transform(), "Panel", {x, y}, {x + 0.125f, y + 0.2f}, {0, 0}, {-4, -4});
      panel->gameObject()->AddComponent<CanvasGroup>();
      panels.push_back(panel);
      ++elements;
      for (int i = 0; i < kPerPanel; ++i) {
        // A 7 x 7 grid inside the panel; i / 7 is an integer division that yields the row. Both
        // anchors are the same point, so a cell keeps its 20 x 16 size whatever the panel's size.
        const float cx = static_cast<float>(i % 7) / 7.0f, cy = static_cast<float>(i / 7) / 7.0f;
        RectTransform* cell = MakeRect(panel->transform(), "Cell", {cx, cy}, {cx, cy}, {12, 10}, {20, 16});
        cell->gameObject()->AddComponent<ui::Image>();
        ++elements;
      }
    }
  }
  ~World() { ResetEngine(); }
};

// One frame's UI work: one panel moved, the layout pass over every element,
// and the pointer's hit test (on a cell, and on a gap that misses all).
void BM_LayoutAndHitTest(benchmark::State& state) {
  World world;
  UiLayout& layout = UiLayout::Get();
  RaycastResult hit;
  int frame = 0;
  for (auto _ : state) {
    RectTransform* moving = world.panels[static_cast<size_t>(frame % kPanels)];
    // Since 40 % 7 is 5, a panel gets another offset each time its turn comes round: panel 0 gets
    // 0 at frame 0, 5 at frame 40 and 3 at frame 80. A return visit therefore changes the
    // position, rather than setting the same one again.
    moving->SetAnchoredPosition({static_cast<float>(frame % 7), 0});
    layout.Update();
    benchmark::DoNotOptimize(layout.Raycast({1919.5f, 1079.5f}, hit));  // a corner gap: every element tested
    benchmark::DoNotOptimize(layout.Raycast({30, 20}, hit));
    ++frame;
  }
  // The panels carry no Image, so they are added to the graphics by hand: 1,960 + 40 = 2,000. The
  // check runs after the loop and stays out of the timing.
  if (layout.GraphicCount() + world.panels.size() != static_cast<size_t>(world.elements))
    state.SkipWithError("not every element was laid out");
  state.counters["elements"] = world.elements;
}
BENCHMARK(BM_LayoutAndHitTest)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  const char* const goal = "ui_layout_hit";
  if (bench::ListGoalsIfAsked(argc, argv, {goal})) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto frame = reporter.medians.find("BM_LayoutAndHitTest");
  // No median exists when the benchmark did not run, for example because a filter left it out;
  // that counts as not measured, not as a failure.
  if (frame == reporter.medians.end()) {
    bench::PrintNotMeasured(goal, "< 0.5 ms");
    return 0;
  }
  const double frameMs = frame->second / 1000.0;  // reported in microseconds
  bench::PrintGoal(goal, bench::Figure("%.3f ms per frame", frameMs), "< 0.5 ms", frameMs < 0.5);
  return 0;
}
