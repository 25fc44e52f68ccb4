/*
 * Builds tween sequences on newly made transforms, advances a simulated clock in frames of chosen
 * length and checks positions, callback order and durations at picked moments. A sequence is put
 * together before the first step, because it refuses additions once it has started. Where a
 * part-way position is checked, the nested tweens are linear, so it can be worked out from the
 * elapsed time. The callbacks write to locals captured by reference, which the test reads back
 * after stepping.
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
using engine::Sequence;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

class TweenSequenceTest : public engine::testing::EngineTest {
 protected:
  Transform* NewTransform(const char* name = "Tweened") { return GameObject::Create(name)->transform(); }
};

TEST_F(TweenSequenceTest, AppendJoinIntervalAndCallbacksRunInTimelineOrder) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  Transform* c = NewTransform("c");
  std::vector<std::string> calls;
  Sequence* s = Tweens::NewSequence();
  // The timeline is: a and b together from 0 to 1 s, c from 1 to 1.5 s, a gap until 2 s, then the
  // callback. Join adds no length, so the duration is 1 + 0.5 + 0.5 = 2.
  s->Append(DOLocalMoveX(a, 1, 1)->SetEase(Ease::Linear)->OnStart([&] { calls.push_back("a.start"); }));
  s->Join(DOLocalMoveX(b, 1, 1)->SetEase(Ease::Linear)->OnStart([&] { calls.push_back("b.start"); }));
  s->Append(DOLocalMoveX(c, 1, 0.5f)->SetEase(Ease::Linear)->OnComplete([&] { calls.push_back("c.complete"); }));
  s->AppendInterval(0.5f);
  s->AppendCallback([&] { calls.push_back("callback"); });
  s->OnComplete([&] { calls.push_back("sequence.complete"); });
  EXPECT_FLOAT_EQ(s->Duration(), 2.0f);

  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(a->localPosition().x, 0.5f, 1e-5f);
  EXPECT_NEAR(b->localPosition().x, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(c->localPosition().x, 0.0f);
  // Now at 1.25 s, which is 0.25 s into c's 0.5 s move, so c is half way.
  StepSeconds(0.75, 0.25);
  EXPECT_NEAR(c->localPosition().x, 0.5f, 1e-5f);
  StepFrame(0.25);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "b.start", "c.complete"}));
  // This reaches 2.0 s, where the appended callback and the end of the sequence fall together. The
  // callback has to come first.
  StepSeconds(0.5, 0.25);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "b.start", "c.complete", "callback", "sequence.complete"}));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, ASecondTweenOfAPropertyStartsWhereTheFirstEnded) {
  Transform* fork = NewTransform();
  Sequence* s = Tweens::NewSequence();
  s->Append(DOLocalMoveY(fork, 1, 1)->SetEase(Ease::Linear));
  s->Append(DOLocalMoveY(fork, 3, 1)->SetEase(Ease::Linear));
  s->SetUpdate(true);  // unscaled time: a long frame is not cut short
  StepFrame(1.5);      // passes the whole first tween in one frame
  // The first tween must be brought to its end before the second reads its start value. Then y = 1
  // + (3 - 1) * 0.5 = 2; a start read as 0 would give 1.5.
  EXPECT_NEAR(fork->localPosition().y, 2.0f, 1e-5f);
  StepSeconds(0.5, 0.25);
  EXPECT_FLOAT_EQ(fork->localPosition().y, 3.0f);
}

TEST_F(TweenSequenceTest, InsertPlacesATweenAtAnAbsoluteTime) {
  Transform* t = NewTransform();
  Sequence* s = Tweens::NewSequence();
  s->AppendInterval(2);
  // The tween covers 0.5 to 1.5 s, inside the 2 s interval, so it does not lengthen the sequence.
  // At 1.0 s it is half done.
  s->Insert(0.5f, DOLocalMoveZ(t, 1, 1)->SetEase(Ease::Linear));
  StepSeconds(1.0, 0.25);
  EXPECT_NEAR(t->localPosition().z, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(s->Duration(), 2.0f);
}

TEST_F(TweenSequenceTest, TheWholeSequenceCanBeEased) {
  Transform* t = NewTransform();
  Sequence* s = Tweens::NewSequence();
  s->Append(DOLocalMoveX(t, 1, 1)->SetEase(Ease::Linear));
  // The outer ease bends the time of the whole sequence: half way through, InQuad gives 0.5 * 0.5
  // = 0.25, and the linear tween inside follows that.
  s->SetEase(Ease::InQuad);
  StepSeconds(0.5, 0.25);
  EXPECT_NEAR(t->localPosition().x, 0.25f, 1e-5f);
}

TEST_F(TweenSequenceTest, YoyoLoopsRunBackAndForthAndRestartLoopsRewind) {
  Transform* t = NewTransform();
  Sequence* yoyo = Tweens::NewSequence();
  yoyo->Append(DOLocalMoveX(t, 1, 1)->SetEase(Ease::Linear));
  yoyo->Append(DOLocalMoveX(t, 3, 1)->SetEase(Ease::Linear));
  yoyo->SetLoops(2, LoopType::Yoyo);
  // One pass lasts 2 s. The checks fall at 1.5, 2.5, 3.5 and 4 s, which are timeline positions
  // 1.5, 1.5, 0.5 and 0 once the second pass runs backwards.
  StepSeconds(1.5, 0.25);
  EXPECT_NEAR(t->localPosition().x, 2.0f, 1e-5f);
  StepSeconds(1.0, 0.25);  // 0.5 s into the backward loop
  EXPECT_NEAR(t->localPosition().x, 2.0f, 1e-5f);
  StepSeconds(1.0, 0.25);
  EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-5f);
  StepSeconds(0.5, 0.25);
  EXPECT_FLOAT_EQ(t->localPosition().x, 0.0f);

  Transform* u = NewTransform();
  int calls = 0;
  Sequence* restart = Tweens::NewSequence();
  restart->AppendCallback([&] { ++calls; });
  restart->Append(DOLocalMoveX(u, 2, 1)->SetEase(Ease::Linear));
  restart->SetLoops(3, LoopType::Restart);
  StepSeconds(1.25, 0.25);
  EXPECT_NEAR(u->localPosition().x, 0.5f, 1e-5f);
  // Seven more frames bring the total to 3 s, the end of the third loop. The value stays at the
  // end instead of rewinding once more.
  StepFrames(7, 0.25);
  EXPECT_FLOAT_EQ(u->localPosition().x, 2.0f);
  EXPECT_EQ(calls, 3);  // once per loop
}

TEST_F(TweenSequenceTest, EmptySequenceCompletesAtOnceAndStartedSequencesRefuseChanges) {
  int completes = 0;
  Sequence* empty = Tweens::NewSequence();
  empty->OnComplete([&] { ++completes; });
  StepFrame();
  EXPECT_EQ(completes, 1);

  Transform* t = NewTransform();
  Sequence* s = Tweens::NewSequence();
  s->Append(DOLocalMoveX(t, 1, 1));
  // One frame is enough to start the sequence. The late Append is then logged and refused, and the
  // tween stays independent of the sequence.
  StepFrame();
  engine::Tween* late = DOLocalMoveY(t, 1, 1);
  s->Append(late);
  EXPECT_TRUE(log().Contains("cannot change once it has started"));
  EXPECT_FALSE(late->IsNested());
}

}  // namespace
