/*
 * Runs single tweens against a simulated clock and checks values, callback counts and lifetime at
 * chosen times. Where a part-way value matters the ease is linear, so the expected number is the
 * start plus the elapsed share of the distance. A tween is killed when it completes unless
 * auto-kill is switched off, so a test that goes on using a finished tween has to switch it off
 * first. Tests that run several cases kill what is left after each one.
 */
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "engine/tween/TransformTweens.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Transform;
using engine::Tween;
using engine::Vector3;

class TweenTimingTest : public engine::testing::EngineTest {
 protected:
  Transform* NewTransform() { return GameObject::Create("Tweened")->transform(); }
};

TEST_F(TweenTimingTest, MoveReachesItsEndAtItsDurationAndCompletesOnce) {
  Transform* t = NewTransform();
  int completes = 0;
  // Four units in 1 s: x is 1 after 0.25 s, 3 after 0.75 s and 4 at the end.
  DOMove(t, Vector3(4, 0, 0), 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { ++completes; });
  StepFrame(0.25);
  EXPECT_NEAR(t->position().x, 1.0f, 1e-5f);
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(t->position().x, 3.0f, 1e-5f);
  EXPECT_EQ(completes, 0);
  StepFrame(0.25);
  EXPECT_FLOAT_EQ(t->position().x, 4.0f);
  EXPECT_EQ(completes, 1);
  // Extra frames after the end show that completion is not reported again.
  StepFrames(3, 0.25);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);  // killed on completion
}

// Scaled tweens follow the game's time scale; unscaled ones ignore it.
TEST_F(TweenTimingTest, ScaledAndUnscaledTimeUnderTimeScales) {
  // The scaled cases expect 0.25 times the time scale, for example 0.25 * 3 = 0.75. The unscaled
  // ones expect 0.25 whatever the scale is, even when the game stands still at 0.
  struct Case {
    float timeScale;
    bool unscaled;
    float expectedX;  // after 0.25 s of real time, 1 s linear tween to 1
  };
  const Case cases[] = {{1, false, 0.25f}, {0, false, 0.0f}, {3, false, 0.75f},
                        {1, true, 0.25f},  {0, true, 0.25f}, {3, true, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << (c.unscaled ? " unscaled" : " scaled"));
    Transform* t = NewTransform();
    engine::Time::SetTimeScale(c.timeScale);
    DOLocalMoveX(t, 1.0f, 1.0f)->SetEase(Ease::Linear)->SetUpdate(c.unscaled);
    StepFrames(5, 0.05);
    EXPECT_NEAR(t->localPosition().x, c.expectedX, 1e-4f);
    // The tween still has part of its second to run, so it is removed before the next case changes
    // the time scale.
    engine::Tweens::KillAll();
  }
}

TEST_F(TweenTimingTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
  Transform* t = NewTransform();
  bool started = false;
  DOLocalMoveY(t, 10.0f, 1.0f)->SetEase(Ease::Linear)->SetDelay(0.5f)->OnStart([&] { started = true; });
  StepFrame(0.25);
  t->SetLocalPosition(Vector3(0, 2, 0));  // moved during the delay
  // 0.375 s have passed, still short of the 0.5 s delay, so the tween must not yet touch the
  // position set from outside.
  StepFrame(0.125);
  EXPECT_FALSE(started);
  EXPECT_FLOAT_EQ(t->localPosition().y, 2.0f);
  StepFrame(0.125);  // the delay ends: it starts from where the object is
  EXPECT_TRUE(started);
  EXPECT_FLOAT_EQ(t->localPosition().y, 2.0f);
  // Half of the way from 2 to 10 is 6. A start value read when the tween was made, at y = 0, would
  // give 5 instead.
  StepSeconds(0.5, 0.25);
  EXPECT_TRUE(started);
  EXPECT_NEAR(t->localPosition().y, 6.0f, 1e-5f);  // half way from 2 to 10
}

TEST_F(TweenTimingTest, LoopTypes) {
  // `at` is the total time played, over all loops. With 1 s per loop, its whole part is the number
  // of finished loops and the rest is the position inside the current one.
  struct Case {
    LoopType type;
    int loops;
    double at;
    float expected;
  };
  // A 1 s linear tween from 0 to 4.
  const Case cases[] = {
      {LoopType::Restart, 3, 1.25, 1.0f},     {LoopType::Restart, 3, 3.0, 4.0f},
      {LoopType::Yoyo, 2, 1.25, 3.0f},        {LoopType::Yoyo, 2, 2.0, 0.0f},
      {LoopType::Yoyo, 3, 3.0, 4.0f},         {LoopType::Incremental, 3, 2.5, 10.0f},
      {LoopType::Incremental, 3, 3.0, 12.0f},
  };
  // Restart at 1.25 s is a quarter into the second pass: 4 * 0.25 = 1. Yoyo at 1.25 s is coming
  // back: 4 - 1 = 3. Incremental at 2.5 s has two full passes behind it: 8 + 2 = 10. A yoyo ends
  // on its start value after an even number of loops and on its end value after an odd number.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop type " << static_cast<int>(c.type) << " at " << c.at);
    Transform* t = NewTransform();
    int steps = 0, completes = 0;
    DOLocalMoveX(t, 4.0f, 1.0f)
        ->SetEase(Ease::Linear)
        ->SetLoops(c.loops, c.type)
        ->OnStepComplete([&] { ++steps; })
        ->OnComplete([&] { ++completes; });
    // Each `at` is a multiple of 0.125, so the steps land exactly on it; 1.25 s takes ten frames.
    StepSeconds(c.at, 0.125);
    EXPECT_NEAR(t->localPosition().x, c.expected, 1e-4f);
    const bool done = c.at >= c.loops;
    EXPECT_EQ(completes, done ? 1 : 0);
    // The cast drops the unfinished loop, so 1.25 s counts one step. The last loop also reports a
    // step, next to the single completion, so a finished tween has as many steps as loops.
    EXPECT_EQ(steps, done ? c.loops : static_cast<int>(c.at));
    engine::Tweens::KillAll();
  }
}

TEST_F(TweenTimingTest, EndlessLoopsNeverCompleteAndIgnoreComplete) {
  Transform* t = NewTransform();
  int completes = 0;
  Tween* tween = DOLocalMoveX(t, 1.0f, 0.5f)->SetLoops(-1, LoopType::Yoyo)->OnComplete([&] { ++completes; });
  // Auto-kill is on here, so a tween that completed would be killed. The reference shows whether
  // it still exists.
  const engine::Ref<Tween> ref(tween);
  // 20 s is forty passes of 0.5 s. With -1 loops there is no last pass, so Complete() has no end
  // to jump to and the duration is infinite.
  StepSeconds(20, 0.1);
  tween->Complete();
  StepFrame(0.1);
  EXPECT_TRUE(ref);
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(std::isinf(tween->Duration()));
}

TEST_F(TweenTimingTest, CallbacksRunInOrder) {
  Transform* t = NewTransform();
  std::vector<std::string> calls;
  DOScale(t, 2.0f, 0.5f)
      ->OnStart([&] { calls.push_back("start"); })
      ->OnUpdate([&] { calls.push_back("update"); })
      ->OnStepComplete([&] { calls.push_back("step"); })
      ->OnComplete([&] { calls.push_back("complete"); })
      ->OnKill([&] { calls.push_back("kill"); });
  // The first frame gives start and update. The second reaches 0.5 s and gives the rest: the last
  // update, then step, complete and kill.
  StepFrames(2, 0.25);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "update", "update", "step", "complete", "kill"}));
  EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
}

TEST_F(TweenTimingTest, PauseRestartAndZeroDuration) {
  Transform* t = NewTransform();
  // Auto-kill has to be off, because the tween is queried and restarted through this pointer after
  // it has completed.
  Tween* tween = DOLocalMoveX(t, 2.0f, 1.0f)->SetEase(Ease::Linear)->SetAutoKill(false);
  StepSeconds(0.5, 0.25);
  tween->Pause();
  // Paused time does not count: x stays at 1, and after Play() the remaining 0.5 s finish the
  // move.
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-5f);
  tween->Play();
  StepSeconds(0.5, 0.25);
  EXPECT_TRUE(tween->IsComplete());
  EXPECT_TRUE(tween->IsActive());  // kept: auto-kill is off
  // Restart() puts the start value back at once, without waiting for a frame, and the tween goes
  // on playing.
  tween->Restart();
  EXPECT_FLOAT_EQ(t->localPosition().x, 0.0f);
  StepFrame(0.25);
  EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-5f);

  Transform* u = NewTransform();
  int completes = 0;
  // A tween without length jumps to its end value and completes on the first frame.
  DOLocalMoveZ(u, 3.0f, 0.0f)->OnComplete([&] { ++completes; });
  StepFrame();
  EXPECT_FLOAT_EQ(u->localPosition().z, 3.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTimingTest, FloatTweenUpdatesEveryFrameAndTweensMadeInCallbacksStartNextFrame) {
  float radius = 0.25f;
  int updates = 0;
  // A value outside the follower's range of 0 to 1, so it shows whether the setter has run at all.
  float followerValue = -1;
  engine::Tweens::To([&] { return radius; }, [&](float v) { radius = v; }, 2.0f, 0.35f)
      ->OnUpdate([&] { ++updates; })
      ->OnComplete([&] {
        engine::Tweens::To([&] { return 0.0f; }, [&](float v) { followerValue = v; }, 1.0f, 1.0f)
            ->SetEase(Ease::Linear);
      });
  // The seventh frame completes the tween and still counts as an update. The follower is made in
  // that same frame and must not advance in it.
  StepFrames(7, 0.05);  // 0.35 s
  EXPECT_FLOAT_EQ(radius, 2.0f);
  EXPECT_EQ(updates, 7);
  EXPECT_FLOAT_EQ(followerValue, -1);  // made during this frame's pass
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(followerValue, 0.5f, 1e-5f);
}

TEST_F(TweenTimingTest, RotationsTakeTheShortWayOrTheLiteralAngles) {
  Transform* t = NewTransform();
  DOLocalRotate(t, Vector3(0, 90, 0), 1.0f)->SetEase(Ease::Linear);
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(t->localEulerAngles().y, 45.0f, 1e-3f);
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(t->localEulerAngles().y, 90.0f, 1e-3f);

  Transform* u = NewTransform();
  // 270 degrees is the same direction as -90. Half of the short way is -45, which reads back as
  // 315.
  DOLocalRotate(u, Vector3(0, 270, 0), 1.0f, engine::RotateMode::Fast)->SetEase(Ease::Linear);
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(u->localEulerAngles().y, 315.0f, 1e-2f);  // -45: the short way to 270 is backwards

  Transform* w = NewTransform();
  // FastBeyond360 takes the angles literally, so half way from 0 to 270 is 135.
  DOLocalRotate(w, Vector3(0, 270, 0), 1.0f, engine::RotateMode::FastBeyond360)->SetEase(Ease::Linear);
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(w->localEulerAngles().y, 135.0f, 1e-2f);
}

}  // namespace
