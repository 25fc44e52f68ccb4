// The debug menu's GUI pass, headless (the recording GUI backend), with the
// scene-hierarchy page open on a scene of 5,000 objects: the root list of a
// flat scene (5,000 root buttons, the page's worst case), and an object of a
// nested scene with 100 roots of 49 children each (one level of 49 child
// buttons) open. Each iteration is one pass: every GUI handler of the loaded
// scenes found and run, the open page drawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/BenchGoal.h"
#include "debug/hierarchy/VeltoDebugMenu_SceneHierarchy.h"
#include "debug/menu/VeltoDebugMenuManager.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiSystem.h"
#include "engine/gui/RecordingGuiBackend.h"
#include "engine/render/Screen.h"

namespace {

using namespace engine;

constexpr int OBJECTS = 5000;

struct World {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  VeltoDebugMenuManager* manager = nullptr;
  std::shared_ptr<VeltoDebugMenu_SceneHierarchy> page;

  // `roots` root objects, the rest of the 5,000 spread evenly below them.
  explicit World(int roots) {
    ResetEngine();
    Time::SetClock(clock);
    Screen::SetResolution(1280, 768, false);
    gui::GuiSystem::SetBackend(std::make_unique<gui::RecordingGuiBackend>());
    const int childrenPerRoot = (OBJECTS - roots) / roots;
    for (int r = 0; r < roots; ++r) {
      GameObject* root = GameObject::Create("Rack " + std::to_string(r));
      for (int c = 0; c < childrenPerRoot; ++c)
        GameObject::Create("Shelf " + std::to_string(c))->transform()->SetParent(root->transform());
    }
    GameObject* holder = GameObject::Create("DebugMenu");
    manager = holder->AddComponent<VeltoDebugMenuManager>();
    manager->_titleArea = Vector4{0, 0, 1, 0.125f};
    manager->_infoDisplayArea = Vector4{0, 0.125f, 1, 0.5f};
    manager->_buttonArea = Vector4{0, 0.625f, 1, 0.375f};
    manager->_launchInputsEnabled = false;
    manager->Initialise();
    page = std::make_shared<VeltoDebugMenu_SceneHierarchy>("SCENE HIERARCHY");
    manager->OnShow();
    manager->NavigateTo(page);
    Step();
  }
  ~World() {
    if (VeltoDebugMenuManager* m = VeltoDebugMenuManager::_pInstance()) m->ExitAllMenus();
    page.reset();
    ResetEngine();
  }
  void Step() {
    clock->Advance(1.0 / 60.0);
    Runtime::Get().RunFrame();
  }
};

void DrawPasses(benchmark::State& state, World& world, size_t expectedButtons) {
  if (world.page->_pButtons().size() != expectedButtons) {
    state.SkipWithError(("the page shows " + std::to_string(world.page->_pButtons().size()) + " buttons, not " +
                         std::to_string(expectedButtons)).c_str());
    return;
  }
  for (auto _ : state) gui::GuiSystem::RunPass();
  state.counters["buttons"] = static_cast<double>(world.page->_pButtons().size());
}

void BM_HierarchyRootList5000Roots(benchmark::State& state) {
  World world(OBJECTS);
  // The back button and one button per root: the 5,000, the manager's own
  // object and whatever else the engine keeps at the root.
  const size_t roots = VeltoDebugMenu_SceneHierarchy::_pRootObjects().size();
  if (roots < OBJECTS) {
    state.SkipWithError("the root list misses objects");
    return;
  }
  DrawPasses(state, world, 1 + roots);
}

void BM_HierarchyObject100Roots(benchmark::State& state) {
  World world(100);
  world.page->SetCurrentObject(GameObject::Find("Rack 50")->transform());
  // The back button, the toggle, "^", 49 children and the transform.
  DrawPasses(state, world, 3 + 49 + 1);
}

BENCHMARK(BM_HierarchyRootList5000Roots)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HierarchyObject100Roots)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"debug_menu_hierarchy_frame"})) return 0;
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto flat = reporter.medians.find("BM_HierarchyRootList5000Roots");
  const auto nested = reporter.medians.find("BM_HierarchyObject100Roots");
  const char* bound = "< 1 ms per frame on 5,000 objects, headless";
  if (flat == reporter.medians.end() || nested == reporter.medians.end()) {
    bench::PrintNotMeasured("debug_menu_hierarchy_frame", bound);
  } else {
    const double flatMs = flat->second / 1000.0;  // reported in microseconds
    const double nestedMs = nested->second / 1000.0;
    bench::PrintGoal("debug_menu_hierarchy_frame",
                     bench::Figure("%.3f ms per frame listing 5,000 roots", flatMs) +
                         bench::Figure(", %.3f ms on an object of a nested scene", nestedMs),
                     bound, flatMs < 1.0 && nestedMs < 1.0);
  }
  benchmark::Shutdown();
  return 0;
}
