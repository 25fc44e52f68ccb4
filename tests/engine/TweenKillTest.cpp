/*
 * Checks how tweens and sequences end early: killed by target, completed on demand, or stopped
 * because a target or linked owner is destroyed. Tests start tweens through the shortcut
 * functions, step part of the way, end them, then step well past their normal duration to show
 * that nothing moves or calls back afterwards. Counters in the OnComplete and OnKill callbacks
 * tell the two endings apart, and Ref handles show whether a tween still lives.
 */
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/tween/TransformTweens.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Ref;
using engine::Sequence;
using engine::Transform;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;

class TweenKillTest : public engine::testing::EngineTest {
 protected:
  Transform* NewTransform(const char* name = "Tweened") { return GameObject::Create(name)->transform(); }
};

TEST_F(TweenKillTest, KillByTargetStopsItsTweensAndSequencesHoldingThemOnly) {
  Transform* marker = NewTransform("marker");
  Transform* other = NewTransform("other");
  int completes = 0, kills = 0;
  DOScale(marker, 2, 1)->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
  Sequence* pulse = Tweens::NewSequence();
  pulse->Append(DOScale(marker, 1.2f, 0.25f))->Append(DOScale(marker, 1.0f, 0.25f));
  pulse->SetLoops(-1);
  Sequence* pulse2 = Tweens::NewSequence();
  pulse2->Append(DOScale(marker, 1.5f, 0.25f));
  pulse2->SetLoops(-1);
  // Linear easing makes the position predictable: one step of 0.1 before the kill and five after
  // it put x at 0.6 of the way to 1.
  Tween* unrelated = DOLocalMoveX(other, 1, 1)->SetEase(Ease::Linear);
  const Ref<Tween> unrelatedRef(unrelated);
  StepFrame(0.1);
  const Vector3 scaleAtKill = marker->localScale();

  // Counts the lone tween and the two sequences. The tweens inside the sequences are not counted
  // separately.
  EXPECT_EQ(DOKill(marker), 3);
  StepFrames(5, 0.1);
  EXPECT_EQ(marker->localScale(), scaleAtKill);  // left where it was, not completed
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_TRUE(unrelatedRef);
  EXPECT_NEAR(other->localPosition().x, 0.6f, 1e-4f);
  EXPECT_EQ(DOKill(marker), 0);
}

TEST_F(TweenKillTest, KillWithCompleteAndDOCompleteJumpToTheEnd) {
  Transform* t = NewTransform();
  int completes = 0;
  DOLocalMoveX(t, 5, 1)->OnComplete([&] { ++completes; });
  StepFrame(0.1);
  EXPECT_EQ(DOKill(t, true), 1);
  EXPECT_FLOAT_EQ(t->localPosition().x, 5.0f);
  EXPECT_EQ(completes, 1);

  Transform* u = NewTransform();
  DOLocalMoveY(u, 2, 1)->SetDelay(3)->OnComplete([&] { ++completes; });
  // The tween is still waiting out its delay of 3, as no frame has been stepped, yet it jumps to
  // its end value and completes. The counter carries on from the first half, hence 2.
  EXPECT_EQ(DOComplete(u), 1);
  EXPECT_FLOAT_EQ(u->localPosition().y, 2.0f);
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenKillTest, DestroyedTargetsKillTheirTweensWithoutCompleting) {
  GameObject* box = GameObject::Create("box");
  GameObject* arm = GameObject::Create("arm");
  int completes = 0, kills = 0;
  Tween* move = DOMove(box->transform(), Vector3(0, 5, 0), 1)->OnComplete([&] { ++completes; });
  move->OnKill([&] { ++kills; });
  const Ref<Tween> moveRef(move);
  // The sequence drives two objects. Only box is destroyed, while the step for arm is still
  // running, and that is enough to end the whole sequence.
  Sequence* s = Tweens::NewSequence();
  s->Append(DOLocalRotate(arm->transform(), Vector3(10, 0, 0), 0.5f));
  s->Append(DOLocalMoveY(box->transform(), 1, 0.5f));
  s->OnComplete([&] { ++completes; });
  const Ref<Tween> sequenceRef(s);
  StepFrame(0.1);

  engine::Destroy(box);
  // Two seconds in all, past the one-second length of both, so a survivor would have completed and
  // been counted.
  StepFrames(20, 0.1);
  EXPECT_FALSE(moveRef);
  EXPECT_FALSE(sequenceRef);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenKillTest, LinkedOwnerGuardsCallbacksAndTweensMayKillThemselves) {
  GameObject* owner = GameObject::Create("owner");
  float value = 0;
  int completes = 0;
  // This tween writes to a local variable and has no target object, so only the link ties its life
  // to owner.
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1, 1)->SetLink(owner)->OnComplete([&] {
    ++completes;
  });
  StepFrame(0.25);
  engine::DestroyImmediate(owner);
  StepFrames(10, 0.25);
  EXPECT_EQ(completes, 0);

  Transform* t = NewTransform();
  int updates = 0;
  Tween* self = DOLocalMoveX(t, 1, 1);
  self->OnUpdate([&, self] {
    // Kills the tween from inside its own update callback. The count staying at 2 over five steps
    // shows that no further update follows.
    if (++updates == 2) self->Kill();
  });
  StepFrames(5, 0.1);
  EXPECT_EQ(updates, 2);

  // A tween inside a sequence is killed with its sequence only.
  Sequence* s = Tweens::NewSequence();
  Tween* inner = DOLocalMoveY(t, 1, 1);
  s->Append(inner);
  // Refused with a log message: the inner tween stays active until its sequence is killed.
  inner->Kill();
  EXPECT_TRUE(inner->IsActive());
  EXPECT_TRUE(log().Contains("killed with its sequence"));
  s->Kill();
  EXPECT_FALSE(inner->IsActive());
}

}  // namespace
