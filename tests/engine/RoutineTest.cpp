/*
 * Drives coroutines and delayed calls on behaviours by stepping frames of known length. Starting a
 * routine runs it straight to its first wait; after that it moves on only while frames are
 * stepped. The behaviours record what they reach in logs, flags and counters, and the tests
 * compare these after each step. The handle from StartRoutine tells whether a routine is still
 * running, both after it finishes and after its host is switched off or destroyed.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::Routine;

class Host : public engine::Behaviour {
  ENGINE_TYPE(Host, engine::Behaviour)

 public:
  std::vector<std::string> log;
  // The frame number is recorded with the call, though the tests here just count the entries.
  void Ping() { log.push_back("ping@" + std::to_string(engine::Time::frameCount())); }
  Routine Steps() {
    log.push_back("a");
    co_await engine::NextFrame{};
    log.push_back("b");
    co_await engine::Seconds{0.5};
    log.push_back("c");
  }
  // Has no end of its own, so that only a stop from outside can finish it; ticks counts how often
  // it was run or resumed.
  Routine Forever() {
    for (;;) {
      ++ticks;
      co_await engine::NextFrame{};
    }
  }
  // The stop arrives while this body is still executing, so the line after it would still run. The
  // routine ends at the co_await, and "never" is not reached.
  Routine SelfStopping() {
    log.push_back("before");
    StopAllRoutines();
    co_await engine::NextFrame{};
    log.push_back("never");
  }
  int ticks = 0;
};

// Makes the method findable by its text name, which Invoke and InvokeRepeating depend on.
ENGINE_REGISTER_TYPE(Host) { t.Method("Ping", &Host::Ping); }

class RoutineTest : public engine::testing::EngineTest {
 protected:
  Host* host = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    host = engine::GameObject::Create("host")->AddComponent<Host>();
  }
};

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenResumesPerWait) {
  auto handle = host->StartRoutine(host->Steps());
  EXPECT_EQ(host->log, (std::vector<std::string>{"a"}));
  // The NextFrame wait ends here and the half-second wait begins, so this frame's 0.1 does not
  // count towards it.
  StepFrame(0.1);
  EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b"}));
  // 0.3 of 0.5 seconds have passed; the next step brings 0.6 and releases the wait.
  StepFrame(0.3);
  EXPECT_EQ(host->log.size(), 2u);
  StepFrame(0.3);
  EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(handle.IsRunning());
}

// Starts one routine from its Update or its LateUpdate, in the frame it is told.
class FrameStarter : public engine::Behaviour {
 public:
  bool fromLateUpdate = false;
  // The largest value matches no frame a test reaches, so nothing starts until a test sets a
  // frame.
  uint64_t startInFrame = UINT64_MAX;
  std::vector<std::string> log;
  Routine WaitOneFrame() {
    log.push_back("start@" + std::to_string(engine::Time::frameCount()));
    co_await engine::NextFrame{};
    log.push_back("resume@" + std::to_string(engine::Time::frameCount()));
  }

 protected:
  void Update() override {
    if (!fromLateUpdate) MaybeStart();
  }
  void LateUpdate() override {
    if (fromLateUpdate) MaybeStart();
  }

 private:
  // The equality lets it start once, as each frame number comes up a single time.
  void MaybeStart() {
    if (engine::Time::frameCount() == startInFrame) StartRoutine(WaitOneFrame());
  }
};

TEST_F(RoutineTest, ARoutineStartedDuringTheFrameWaitsForTheNextFrame) {
  for (const bool fromLateUpdate : {false, true}) {
    SCOPED_TRACE(fromLateUpdate ? "from LateUpdate" : "from Update");
    auto* starter = engine::GameObject::Create("starter")->AddComponent<FrameStarter>();
    starter->fromLateUpdate = fromLateUpdate;
    StepFrame();
    // The count goes up during StepFrame, so the frame about to run is the current number plus
    // one.
    const uint64_t frame = engine::Time::frameCount() + 1;
    starter->startInFrame = frame;
    StepFrame();
    // No "resume" yet, whether the start came from Update or LateUpdate: a wait begun within a
    // frame must not end in that frame.
    EXPECT_EQ(starter->log, (std::vector<std::string>{"start@" + std::to_string(frame)}));
    StepFrame();
    EXPECT_EQ(starter->log, (std::vector<std::string>{"start@" + std::to_string(frame),
                                                      "resume@" + std::to_string(frame + 1)}));
  }
}

TEST_F(RoutineTest, SecondsFollowGameTimeAndRealtimeIgnoresTimeScale) {
  engine::Time::SetTimeScale(0.0f);
  struct Waiter : engine::Behaviour {
    bool game = false, real = false;
    Routine Game() {
      co_await engine::Seconds{0.2};
      game = true;
    }
    Routine Real() {
      co_await engine::SecondsRealtime{0.2};
      real = true;
    }
  };
  auto* w = engine::GameObject::Create("w")->AddComponent<Waiter>();
  w->StartRoutine(w->Game());
  w->StartRoutine(w->Real());
  // Twenty steps of 0.05 make one second, well past 0.2, yet at time scale zero game time has not
  // moved.
  StepFrames(20, 0.05);
  EXPECT_FALSE(w->game);
  EXPECT_TRUE(w->real);
}

TEST_F(RoutineTest, StopsWhenHostIsDeactivatedOrDestroyedOrStopped) {
  auto h1 = host->StartRoutine(host->Forever());
  StepFrames(3);
  // One tick from starting and three from the frames.
  EXPECT_EQ(host->ticks, 4);
  host->gameObject()->SetActive(false);
  EXPECT_FALSE(h1.IsRunning());
  // Activating the host again does not revive its routines; the count stays at four.
  host->gameObject()->SetActive(true);
  StepFrames(3);
  EXPECT_EQ(host->ticks, 4);

  auto h2 = host->StartRoutine(host->Forever());
  host->StopRoutine(h2);
  EXPECT_FALSE(h2.IsRunning());

  auto h3 = host->StartRoutine(host->Forever());
  engine::DestroyImmediate(host->gameObject());
  EXPECT_FALSE(h3.IsRunning());
  // Stepping on after the destruction shows that nothing tries to resume on the dead host.
  StepFrames(2);
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
  auto h = host->StartRoutine(host->SelfStopping());
  // False already on return, since the routine stopped itself before its first wait.
  EXPECT_FALSE(h.IsRunning());
  StepFrames(2);
  EXPECT_EQ(host->log, (std::vector<std::string>{"before"}));
}

TEST_F(RoutineTest, UntilAndAwaitingAnotherRoutineAndEndOfFrame) {
  struct Chain : engine::Behaviour {
    bool flag = false;
    std::vector<std::string> log;
    Routine Inner() {
      co_await engine::Until{[this] { return flag; }};
      log.push_back("inner");
    }
    Routine Outer() {
      // The inner routine starts at once and runs to its own wait; the outer one goes on after it
      // has ended.
      co_await StartRoutine(Inner());
      log.push_back("outer");
      co_await engine::EndOfFrame{};
      log.push_back("eof");
    }
  };
  auto* c = engine::GameObject::Create("c")->AddComponent<Chain>();
  c->StartRoutine(c->Outer());
  StepFrames(3);
  EXPECT_TRUE(c->log.empty());
  c->flag = true;
  StepFrame();
  // The inner routine ends this frame; the outer one sees it the next frame,
  // then its end-of-frame wait resumes within that same frame.
  StepFrame();
  EXPECT_EQ(c->log, (std::vector<std::string>{"inner", "outer", "eof"}));
}

TEST_F(RoutineTest, InvokeByNameAfterDelayRepeatingAndCancel) {
  host->Invoke("Ping", 0.1f);
  StepFrame(0.05);
  EXPECT_TRUE(host->log.empty());
  EXPECT_TRUE(host->IsInvoking("Ping"));
  // 0.05 and 0.06 make 0.11, just past the delay of 0.1.
  StepFrame(0.06);
  EXPECT_EQ(host->log.size(), 1u);
  EXPECT_FALSE(host->IsInvoking("Ping"));

  host->log.clear();
  host->InvokeRepeating("Ping", 0.0f, 0.1f);
  // Calls fall due at 0, 0.1, 0.2, 0.3, 0.4 and 0.5, which makes six. Ending at 0.55 keeps
  // rounding from deciding about the last one.
  StepSeconds(0.55, 0.05);
  EXPECT_EQ(host->log.size(), 6u);
  host->CancelInvoke("Ping");
  StepSeconds(0.5, 0.05);
  EXPECT_EQ(host->log.size(), 6u);

  // An unknown name is reported by the call itself, without waiting for a frame.
  host->Invoke("NoSuchMethod", 0.0f);
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "NoSuchMethod"));
}

}  // namespace
