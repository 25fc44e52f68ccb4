// A level's frame (logic and physics, headless) on the three-forklift level
// while the forklifts drive, against plain Bullet stepping the same bodies
// in the same run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "gameplay/level/GameController.h"
#include "gameplay/runner/LevelRunner.h"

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

EngineSample EngineRun() {
  engine::ResetEngine();
  engine::Log::SetEchoToStderr(false);
  EngineSample sample;
  LevelRunner::Options options;
  options.level = 3;
  options.solution = std::string(engine::Paths::ContentPath()) + "/levels/ZerkLevel3.solution.json";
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
// engine took while the forklifts drove; seconds per frame.
double PlainRun(const std::vector<Body>& bodies, size_t frames) {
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
  const int steps = static_cast<int>(static_cast<double>(frames) * LevelRunner::FRAME_SECONDS / kStep + 0.5);
  const double seconds = world.Step(steps, kStep);
  return frames > 0 ? seconds / static_cast<double>(frames) : 0.0;
}

std::vector<double> gEngineFrame, gPlainFrame, gRatio;
std::vector<Body> gBodies;
size_t gFrames = 0;
std::string gOutcome;

// One pair per iteration, the order alternating so that machine noise hits
// both sides alike; the plain side steps the bodies of the latest engine run.
void BM_LevelFramePair(benchmark::State& state) {
  for (auto _ : state) {
    double plain = 0;
    const bool plainFirst = !gBodies.empty() && gRatio.size() % 2 == 1;
    if (plainFirst) plain = PlainRun(gBodies, gFrames);
    EngineSample sample = EngineRun();
    if (sample.drivingFrames.empty()) {
      state.SkipWithError("the level did not drive");
      return;
    }
    gBodies = sample.bodies;
    gFrames = sample.drivingFrames.size();
    if (!plainFirst) plain = PlainRun(gBodies, gFrames);
    gOutcome = sample.outcome;
    const double engineFrame = Median(sample.drivingFrames);
    gEngineFrame.push_back(engineFrame);
    gPlainFrame.push_back(plain);
    gRatio.push_back(plain > 0 ? engineFrame / plain : 1e9);
    state.SetIterationTime(engineFrame);
  }
  state.counters["plain_us_per_frame"] = Median(gPlainFrame) * 1e6;
  state.counters["engine_over_plain"] = Median(gRatio);
}
BENCHMARK(BM_LevelFramePair)->UseManualTime()->Iterations(7)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"level_frame_vs_bullet", "level_frame_median_ms"})) return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (gRatio.empty()) {
    bench::PrintNotMeasured("level_frame_vs_bullet", "<= 1.5");
    bench::PrintNotMeasured("level_frame_median_ms", "< 0.5");
    return 1;
  }
  const double ratio = Median(gRatio);
  const double frameMs = Median(gEngineFrame) * 1e3;
  std::printf("level 3 while driving, medians per frame over %zu runs: engine %.1f us, plain Bullet %.1f us (%s)\n",
              gRatio.size(), Median(gEngineFrame) * 1e6, Median(gPlainFrame) * 1e6, gOutcome.c_str());
  bench::PrintGoal("level_frame_vs_bullet", bench::Figure("%.2f", ratio), "<= 1.5", ratio <= 1.5);
  bench::PrintGoal("level_frame_median_ms", bench::Figure("%.3f", frameMs), "< 0.5", frameMs < 0.5);
  return 0;
}
