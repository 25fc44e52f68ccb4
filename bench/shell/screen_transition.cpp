// A screen transition's frame cost, headless: two screens of 200 UI
// elements each (panels, images and labels on their own canvases), changing
// back and forth on the main flow through fading transitions. Each
// iteration is one whole engine frame (layout, animation, the screens'
// per-frame checks), always with a transition running.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/BenchGoal.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/screens/ScreenAnimations.h"
#include "shell/screens/ScreenBase.h"
#include "shell/screens/ScreenFacade.h"

namespace {

using namespace engine;
using namespace engine::ui;

// The count each screen must reach: 10 * (1 + 15 + 4) = 200. Changing a loop in MakeScreen without
// changing this makes the benchmark end with an error.
constexpr int kElementsPerScreen = 200;  // 10 panels, each with 15 images and 4 labels
constexpr double kFrameSeconds = 1.0 / 60.0;

// A clip that takes the canvas group's alpha from one value to the other in a quarter of a second,
// about 15 frames at kFrameSeconds.
std::shared_ptr<AnimationClip> Fade(const char* name, float from, float to) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->AddCurve("", "CanvasGroup.alpha", {{0, from}, {0.25f, to}});
  return clip;
}

RectTransform* MakeRect(Transform* parent, Vector2 min, Vector2 max, Vector2 size) {
  GameObject* go = GameObject::Create("Element");
  go->transform()->SetParent(parent, false);
  RectTransform* r = RectTransform::Ensure(go);
  r->SetAnchors(min, max);
  r->SetSizeDelta(size);
  return r;
}

// Sets a field through reflection by its name. An unknown name is ignored without an error, so
// renaming a field of ScreenAnimations would leave its clip name unset here.
void SetField(Object* o, const char* name, const Value& v) {
  if (const FieldInfo* f = o->GetTypeInfo()->FindField(name)) f->Set(o, v);
}

// Builds one screen and adds each panel, image and label to the caller's count; the screen's own
// root object is not counted. The screen is switched off before its components go on and stays off
// on return, until World asks the facade to show one.
ScreenBase* MakeScreen(Transform* parent, const std::string& name, int& elements) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->SetActive(false);
  RectTransform::Ensure(go)->SetAnchors({0, 0}, {1, 1});
  go->AddComponent<Canvas>()->SetOverrideSorting(true);
  go->AddComponent<CanvasGroup>();
  auto* player = go->AddComponent<Animation>();
  player->AddClip(Fade("In", 0, 1));
  player->AddClip(Fade("Out", 1, 0));
  auto* anim = go->AddComponent<ScreenAnimations>();
  // These strings must match the names of the two clips added to the player above.
  SetField(anim, "_showScreenAnimID", Value(std::string("In")));
  SetField(anim, "_exitScreenAnimID", Value(std::string("Out")));
  for (int p = 0; p < 10; ++p) {
    // Two rows of five panels, the row coming from integer division: p = 7 gives x = 0.4 and y =
    // 0.5, so that panel's anchors run from 0.4 to 0.6 across and from 0.5 to 1 up.
    const float x = static_cast<float>(p % 5) / 5.0f, y = static_cast<float>(p / 5) / 2.0f;
    RectTransform* panel = MakeRect(go->transform(), {x, y}, {x + 0.2f, y + 0.5f}, {-8, -8});
    panel->gameObject()->AddComponent<ui::Image>()->SetColor({0.2f, 0.3f, 0.5f, 1});
    ++elements;
    for (int i = 0; i < 15; ++i) {
      // Three rows of five images: i = 7 gives cx = 0.4 and cy = 0.25. The last row ends at 0.5 +
      // 0.2 = 0.7, below the labels, which start at 0.75.
      const float cx = static_cast<float>(i % 5) / 5.0f, cy = static_cast<float>(i / 5) / 4.0f;
      MakeRect(panel->transform(), {cx, cy}, {cx + 0.18f, cy + 0.2f}, {0, 0})->gameObject()->AddComponent<ui::Image>();
      ++elements;
    }
    for (int i = 0; i < 4; ++i) {
      // Labels are strips 0.05 high at a pitch of 0.06; the last, i = 3, spans 0.93 to 0.98 and so
      // stays inside the panel.
      Text* label = MakeRect(panel->transform(), {0, 0.75f + 0.06f * static_cast<float>(i)}, {1, 0.8f + 0.06f * static_cast<float>(i)}, {0, 0})
                        ->gameObject()
                        ->AddComponent<Text>();
      label->SetText("Label " + std::to_string(i));
      label->SetFontSize(14);
      ++elements;
    }
  }
  return go->AddComponent<ScreenBase>();
}

// A freshly reset engine holding the facade and both screens, with time under the benchmark's
// control. The raw pointers refer to engine objects and are not to be used after the reset in the
// destructor.
struct World {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  ScreenFacade* facade = nullptr;
  ScreenBase* screens[2] = {};
  int elements[2] = {0, 0};

  World() {
    ResetEngine();
    Time::SetClock(clock);
    Screen::SetResolution(1280, 720, false);
    GameObject* root = GameObject::Create("Screens");
    facade = root->AddComponent<ScreenFacade>();
    GameObject* canvas = GameObject::Create("MainCanvas");
    canvas->transform()->SetParent(root->transform(), false);
    RectTransform::Ensure(canvas);
    canvas->AddComponent<Canvas>();
    screens[0] = MakeScreen(canvas->transform(), "A", elements[0]);
    screens[1] = MakeScreen(canvas->transform(), "B", elements[1]);
    Step();  // the facade registers its screens
    facade->ShowScreen(screens[0], false, true);
    // Sixty steps are one second of engine time, four times the length of a fade, so the first
    // screen has settled before timing starts.
    for (int i = 0; i < 60; ++i) Step();
  }
  ~World() { ResetEngine(); }

  // The clock moves before the frame runs, so each frame sees 1/60 s more however long it really
  // took. A fade therefore spans the same number of frames on a slow machine as on a fast one.
  void Step() {
    clock->Advance(kFrameSeconds);
    Runtime::Get().RunFrame();
  }
};

// The world is built before the loop and so is not timed. Screen 0 is already showing, hence the
// first change goes to screen 1.
void BM_ScreenTransitionFrame(benchmark::State& state) {
  World world;
  int next = 1;
  int64_t transitions = 0;
  for (auto _ : state) {
    // A new change starts as soon as the last one ends, within the same timed iteration, so the
    // cost of ShowScreen is part of the figure.
    if (!world.facade->_pIsAnyScreenTweening()) {
      world.facade->ShowScreen(world.screens[next], false, false);
      next = 1 - next;
      ++transitions;
    }
    world.Step();
  }
  if (world.elements[0] != kElementsPerScreen || world.elements[1] != kElementsPerScreen)
    state.SkipWithError("the screens do not hold 200 elements each");
  // Counts the calls to ShowScreen, so it is zero only if the facade reported a running tween in
  // every iteration.
  if (transitions < 1) state.SkipWithError("no transition ran");
  state.counters["elements_per_screen"] = kElementsPerScreen;
  state.counters["transitions"] = static_cast<double>(transitions);
}
// The unit matters to main, which divides the median by 1,000 to get milliseconds.
BENCHMARK(BM_ScreenTransitionFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// Returns 0 whether the goal is met, missed or not measured; the outcome is only in the printed
// line.
int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"screen_transition_frame"})) return 0;
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto it = reporter.medians.find("BM_ScreenTransitionFrame");
  if (it == reporter.medians.end()) {
    std::printf("goal screen_transition_frame: not measured (goal < 0.5 ms per frame) missed\n");
  } else {
    // For example, a median of 420 microseconds becomes 0.42 ms and meets the goal, while exactly
    // 0.5 ms misses it.
    const double frameMs = it->second / 1000.0;  // reported in microseconds
    std::printf("goal screen_transition_frame: %.3f ms per frame (goal < 0.5 ms) %s\n", frameMs,
                frameMs < 0.5 ? "met" : "missed");
  }
  benchmark::Shutdown();
  return 0;
}
