// A level's frame (logic and physics, headless) on the three-forklift level
// while the forklifts drive, against plain Bullet stepping the same bodies
// in the same run; once at normal speed and once with the in-game FAST
// button held (three times the game time, so three times the physics steps
// per frame on both sides). The goals hold for both.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "gameplay/level/GameController.h"
#include "runner/LevelRunner.h"

#include "bench/support/BenchGoal.h"
#include "bench/support/PlainBulletWorld.h"

namespace {

using bench::Median;

constexpr float kStep = 0.02f;

struct Body {
  engine::Vector3 centre;
  engine::Vector3 half;
  engine::Quaternion rotation;
  enum class EKind { STATIC, KINEMATIC, DYNAMIC } kind;
  bool trigger;
};

struct EngineSample {
  std::vector<double> drivingFrames;  // seconds
  std::vector<Body> bodies;           // as they stood when the forklifts set off
  std::string outcome;
};

std::vector<Body> SnapshotBodies() {
  std::vector<Body> out;
  for (engine::BoxCollider* box : engine::FindObjectsOfType<engine::BoxCollider>()) {
    if (!box->enabled()) continue;
    const engine::Vector3 scale = box->transform()->lossyScale();
    Body b{box->WorldCenter(), box->size() * scale * 0.5f, box->transform()->rotation(), Body::EKind::STATIC,
           box->isTrigger()};
    if (engine::Rigidbody* rb = box->attachedRigidbody())
      b.kind = rb->isKinematic() ? Body::EKind::KINEMATIC : Body::EKind::DYNAMIC;
    out.push_back(b);
  }
  return out;
}

EngineSample EngineRun(bool fast) {
  engine::ResetEngine();
  engine::Log::SetEchoToStderr(false);
  EngineSample sample;
  LevelRunner::Options options;
  options.level = 3;
  options.solution = std::string(engine::Paths::ContentPath()) + "/levels/ZerkLevel3.solution.json";
  if (fast) options.fast = LevelRunner::EFastHold::FROM_SET_OFF;
  options.onFrame = [&sample](int state, double seconds) {
    if (state != static_cast<int>(GameController::EGameState::MOVE_FORKLIFTS)) return;
    if (sample.drivingFrames.empty()) sample.bodies = SnapshotBodies();
    sample.drivingFrames.push_back(seconds);
  };
  LevelRunner::Outcome outcome;
  std::string error;
  if (LevelRunner::Play(options, outcome, error)) sample.outcome = outcome.ToLine();
  engine::ResetEngine();
  return sample;
}

// The same bodies in a plain world, stepped as many fixed steps as the
// engine took while the forklifts drove (`timeScale` game seconds a frame);
// seconds per frame.
double PlainRun(const std::vector<Body>& bodies, size_t frames, double timeScale) {
  bench::PlainBulletWorld world;
  for (const Body& b : bodies) {
    btRigidBody* body = world.AddBox(b.half, b.centre, b.rotation, b.kind == Body::EKind::DYNAMIC ? 1.0f : 0.0f);
    if (b.kind == Body::EKind::KINEMATIC) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (b.trigger) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kind == Body::EKind::DYNAMIC) body->setAngularFactor(0);
    world.Insert(body);
  }
  const int steps =
      static_cast<int>(static_cast<double>(frames) * LevelRunner::FRAME_SECONDS * timeScale / kStep + 0.5);
  const double seconds = world.Step(steps, kStep);
  return frames > 0 ? seconds / static_cast<double>(frames) : 0.0;
}

struct Series {
  std::vector<double> engineFrame, plainFrame, ratio;
  std::vector<Body> bodies;
  size_t frames = 0;
  std::string outcome;
};
Series gNormal, gFast;

// One pair per iteration, the order alternating so that machine noise hits
// both sides alike; the plain side steps the bodies of the latest engine run.
void RunPairs(benchmark::State& state, Series& series, bool fast) {
  const double timeScale = fast ? 3.0 : 1.0;
  for (auto _ : state) {
    double plain = 0;
    const bool plainFirst = !series.bodies.empty() && series.ratio.size() % 2 == 1;
    if (plainFirst) plain = PlainRun(series.bodies, series.frames, timeScale);
    EngineSample sample = EngineRun(fast);
    if (sample.drivingFrames.empty()) {
      state.SkipWithError("the level did not drive");
      return;
    }
    series.bodies = sample.bodies;
    series.frames = sample.drivingFrames.size();
    if (!plainFirst) plain = PlainRun(series.bodies, series.frames, timeScale);
    series.outcome = sample.outcome;
    const double engineFrame = Median(sample.drivingFrames);
    series.engineFrame.push_back(engineFrame);
    series.plainFrame.push_back(plain);
    series.ratio.push_back(plain > 0 ? engineFrame / plain : 1e9);
    state.SetIterationTime(engineFrame);
  }
  state.counters["plain_us_per_frame"] = Median(series.plainFrame) * 1e6;
  state.counters["engine_over_plain"] = Median(series.ratio);
}

void BM_LevelFramePair(benchmark::State& state) { RunPairs(state, gNormal, false); }
void BM_LevelFramePairFast(benchmark::State& state) { RunPairs(state, gFast, true); }
BENCHMARK(BM_LevelFramePair)->UseManualTime()->Iterations(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFramePairFast)->UseManualTime()->Iterations(7)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"level_frame_vs_bullet", "level_frame_median_ms"})) return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (gNormal.ratio.empty() || gFast.ratio.empty()) {
    bench::PrintNotMeasured("level_frame_vs_bullet", "<= 1.5");
    bench::PrintNotMeasured("level_frame_median_ms", "< 0.5");
    return 1;
  }
  for (const auto& [series, name] : {std::pair{&gNormal, "normal speed"}, std::pair{&gFast, "FAST held"}})
    std::printf(
        "level 3 while driving at %s, medians per frame over %zu runs: engine %.1f us, plain Bullet %.1f us (%s)\n",
        name, series->ratio.size(), Median(series->engineFrame) * 1e6, Median(series->plainFrame) * 1e6,
        series->outcome.c_str());
  // Each goal is judged on the worse of the two speeds.
  const double ratio = std::max(Median(gNormal.ratio), Median(gFast.ratio));
  const double frameMs = std::max(Median(gNormal.engineFrame), Median(gFast.engineFrame)) * 1e3;
  bench::PrintGoal("level_frame_vs_bullet", bench::Figure("%.2f", ratio), "<= 1.5", ratio <= 1.5);
  bench::PrintGoal("level_frame_median_ms", bench::Figure("%.3f", frameMs), "< 0.5", frameMs < 0.5);
  return 0;
}
