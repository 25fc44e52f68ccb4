// A scrolling pooled list's frame cost, headless: a vertical list of 100,000
// items over a pool of 16 views, its content moved by 1,000 items every frame
// (so every view is taken down and filled again each frame), one whole engine
// frame per iteration. The same list of 1,000 items (moved by 250) runs beside
// it: the cost must not grow with the item count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/support/BenchGoal.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "shell/lists/ScrollingPooledListBase.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr float kRowHeight = 40;
constexpr float kSpacing = 4;
constexpr int kItemsPerFrame = 1000;

// Fills each view's image with a colour from its element index.
class BenchListOwner : public Behaviour, public VeltoEngine::ScrollingPooledListBase::IOwner {
 public:
  int _pElementCount() const override { return count; }
  void InitialiseElementUI(GameObject* elementUI, int elementIdx) override {
    if (auto* image = elementUI->GetComponent<ui::Image>())
      image->SetColor({static_cast<float>(elementIdx % 7) / 7.0f, 0.4f, 0.6f, 1});
    ++filled;
  }
  void UninitialiseElementUI(GameObject* /*elementUI*/, int /*elementIdx*/) override {}
  int count = 0;
  int64_t filled = 0;
};

struct World {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  VeltoEngine::VerticalScrollingPooledList* list = nullptr;
  BenchListOwner* owner = nullptr;
  float offset = 0;

  explicit World(int items) {
    ResetEngine();
    Time::SetClock(clock);
    Screen::SetResolution(1280, 720, false);
    GameObject* canvas = GameObject::Create("Canvas");
    RectTransform::Ensure(canvas);
    canvas->AddComponent<Canvas>();
    GameObject* row = GameObject::Create("Row");
    RectTransform::Ensure(row)->SetSizeDelta({400, kRowHeight});
    row->AddComponent<ui::Image>();
    row->SetActive(false);
    GameObject* go = GameObject::Create("List");
    go->transform()->SetParent(canvas->transform(), false);
    RectTransform::Ensure(go)->SetSizeDelta({400, 500});
    go->SetActive(false);
    owner = go->AddComponent<BenchListOwner>();
    owner->count = items;
    list = go->AddComponent<VeltoEngine::VerticalScrollingPooledList>();
    list->_owner = go;
    list->_listElementUIPrefab = row;
    list->_listElementUIPoolSize = 16;
    list->_listElementSpacing = kSpacing;
    list->_listElementAllocPadding = 1;
    go->SetActive(true);
    Step();
  }
  ~World() { ResetEngine(); }

  void Step() {
    clock->Advance(1.0 / 60.0);
    Runtime::Get().RunFrame();
  }
  // Moves the content on by 1,000 items (a quarter of a shorter list, which
  // still changes every view), back to the top past the end.
  void ScrollAndStep() {
    const float pitch = kRowHeight + kSpacing;
    offset += pitch * static_cast<float>(std::min(kItemsPerFrame, owner->count / 4));
    if (offset > pitch * static_cast<float>(owner->count - 20)) offset = 0;
    list->_pContent()->SetAnchoredPosition({0, offset});
    Step();
  }
};

void ScrollFrames(benchmark::State& state, int items) {
  World world(items);
  const int64_t before = world.owner->filled;
  for (auto _ : state) world.ScrollAndStep();
  if (world.owner->filled - before < static_cast<int64_t>(state.iterations()))
    state.SkipWithError("the views were not refilled as the list scrolled");
  state.counters["items"] = static_cast<double>(items);
  state.counters["views_filled_per_frame"] =
      static_cast<double>(world.owner->filled - before) / static_cast<double>(state.iterations());
}
void BM_PooledListScrollFrame100k(benchmark::State& state) { ScrollFrames(state, 100000); }
void BM_PooledListScrollFrame1k(benchmark::State& state) { ScrollFrames(state, 1000); }
BENCHMARK(BM_PooledListScrollFrame100k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PooledListScrollFrame1k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"pooled_list_scroll_frame"})) return 0;
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto large = reporter.medians.find("BM_PooledListScrollFrame100k");
  const auto small = reporter.medians.find("BM_PooledListScrollFrame1k");
  if (large == reporter.medians.end() || small == reporter.medians.end()) {
    bench::PrintNotMeasured("pooled_list_scroll_frame", "< 0.2 ms per frame, independent of the item count");
  } else {
    const double largeMs = large->second / 1000.0;  // reported in microseconds
    const double ratio = small->second > 0 ? large->second / small->second : 0;
    // Independent of the count: the 100,000-item list costs at most 1.5 times the 1,000-item one.
    const bool met = largeMs < 0.2 && ratio < 1.5;
    bench::PrintGoal("pooled_list_scroll_frame",
                     bench::Figure("%.4f ms per frame with 100,000 items", largeMs) +
                         bench::Figure(", %.2fx the 1,000-item list", ratio),
                     "< 0.2 ms, at most 1.5x the 1,000-item list", met);
  }
  benchmark::Shutdown();
  return 0;
}
