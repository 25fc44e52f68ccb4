// The ready-made screen animators over the engine's clip player and
// animator state machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "shell/screens/ScreenAnimations.h"
#include "shell/screens/ScreenAnimator.h"

using namespace screentest;

namespace {

// Drives two ready-made screen animators with real flows and stepped frames: one plays clips on
// the screen's own clip player, the other sets a bool on an animator and reads back whether it is
// blending. The fixtures build a screen that carries the needed components and write the
// animators' settings by field name. The second fixture derives from the first and so shares its
// flow and its field setter. Tests that show a screen step time past the clip or blend length to
// find out when the completion arrives.
std::shared_ptr<engine::AnimationClip> FadeClip(const std::string& name, float from, float to, float seconds) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = name;
  clip->AddCurve("", "CanvasGroup.alpha", {{0, from}, {seconds, to}});
  return clip;
}

class ScreenAnimationsTest : public ScreenTest {
 protected:
  ScreenFlow flow;

  // A screen whose own object carries the clip player and the animator.
  ScreenAnimations* AnimatedScreen(RecordingScreen*& screen) {
    screen = MakeScreen("A");
    // The clips animate CanvasGroup.alpha, so the screen's object needs a group; its alpha also
    // tells the test that a clip is really running.
    screen->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    auto* player = screen->gameObject()->AddComponent<engine::Animation>();
    // FadeIn ramps alpha up and FadeOut ramps it down, each over half a second. The waits in the
    // test are measured against that length.
    player->AddClip(FadeClip("FadeIn", 0, 1, 0.5f));
    player->AddClip(FadeClip("FadeOut", 1, 0, 0.5f));
    return screen->gameObject()->AddComponent<ScreenAnimations>();
  }

  // Writes a field by name through the type information, which also reaches members without a
  // setter. A failed ASSERT returns only from this helper: the failure is recorded, but the
  // calling test goes on.
  static void SetField(engine::Object* o, const char* field, const engine::Value& v) {
    const engine::FieldInfo* f = o->GetTypeInfo()->FindField(field);
    ASSERT_NE(f, nullptr) << field;
    ASSERT_TRUE(f->Set(o, v)) << field;
  }
};

TEST_F(ScreenAnimationsTest, ClipsPlayOnShowAndExitAndTheScreenWaitsForThem) {
  RecordingScreen* screen = nullptr;
  ScreenAnimations* anim = AnimatedScreen(screen);
  EXPECT_FALSE(anim->_pIsAutoTweenIn());  // no id and no clip: takes no part
  // The id names the opposite clip on purpose: if the id were used for the show, the check that
  // FadeIn is playing would fail.
  SetField(anim, "_showScreenAnimID", engine::Value(std::string("FadeOut")));
  SetField(anim, "_showScreenAnimClip", engine::Value(std::string("FadeIn")));  // the clip wins over the id
  SetField(anim, "_exitScreenAnimID", engine::Value(std::string("FadeOut")));
  ASSERT_TRUE(anim->_pIsAutoTweenIn());

  int shown = 0;
  flow.ShowScreen(screen, false, true, [&] { ++shown; });
  auto* player = screen->GetComponent<engine::Animation>();
  EXPECT_TRUE(player->IsPlaying("FadeIn"));
  EXPECT_FALSE(player->playAutomatically());
  // 0.3 s lies inside the 0.5 s clip, so the completion must still be held back; the next 0.4 s
  // bring the total to 0.7 s, past its end.
  StepSeconds(0.3);
  EXPECT_EQ(shown, 0);
  EXPECT_GT(screen->GetComponent<engine::ui::CanvasGroup>()->alpha(), 0.3f);
  StepSeconds(0.4);
  EXPECT_EQ(shown, 1);

  // Ending the flow exits the screen, but its object must stay active while FadeOut plays, or the
  // fade would never be seen.
  flow.End();
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  StepSeconds(0.7);
  EXPECT_FALSE(screen->gameObject()->activeSelf());
}

TEST_F(ScreenAnimationsTest, WithoutAClipPlayerTheScreenDoesNotWait) {
  RecordingScreen* screen = MakeScreen("A");
  auto* anim = screen->gameObject()->AddComponent<ScreenAnimations>();
  // An id is set but there is no player to run it. The show must then complete within a frame
  // instead of waiting for a clip that cannot end.
  SetField(anim, "_showScreenAnimID", engine::Value(std::string("FadeIn")));
  int shown = 0;
  flow.ShowScreen(screen, false, true, [&] { ++shown; });
  StepFrame();
  EXPECT_EQ(shown, 1);
}

class ScreenAnimatorTest : public ScreenAnimationsTest {
 protected:
  // Hidden <-> Shown on the bool "SHOW", blending for `blend` seconds.
  static std::shared_ptr<engine::AnimatorController> ShowController(float blend) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->parameters.push_back({ScreenAnimator::SHOW_PARAMETER, engine::AnimatorParameterType::Bool});
    engine::AnimatorLayer layer;
    engine::AnimatorState hidden, shown;
    hidden.name = "Hidden";
    shown.name = "Shown";
    // Both transitions test the same bool in opposite senses, so the value of SHOW alone decides
    // in which state the controller settles.
    engine::AnimatorTransition toShown{"Shown", {{engine::AnimatorConditionMode::If, "SHOW"}}, blend};
    engine::AnimatorTransition toHidden{"Hidden", {{engine::AnimatorConditionMode::IfNot, "SHOW"}}, blend};
    hidden.transitions.push_back(toShown);
    shown.transitions.push_back(toHidden);
    // The behaviour sits on Hidden, so it runs when Hidden is left, which happens during a show.
    // Being set to TWEEN_OUT, it must not clear the SHOW state at that moment.
    engine::AnimatorStateBehaviourSpec leaveShow{"ScreenAnimatorStateBehaviour", {{"_animationType", "TWEEN_OUT"}}};
    hidden.behaviours.push_back(leaveShow);
    // The states are copied into the layer here, so their transitions and behaviours have to be
    // added before this line.
    layer.states = {hidden, shown};
    c->layers.push_back(layer);
    return c;
  }

  ScreenAnimator* AnimatorScreen(RecordingScreen*& screen, float blend) {
    screen = MakeScreen("A");
    screen->gameObject()->AddComponent<engine::Animator>()->SetController(ShowController(blend));
    auto* a = screen->gameObject()->AddComponent<ScreenAnimator>();
    SetField(a, "_isAutoTweenIn", engine::Value(true));
    SetField(a, "_isAutoTweenOut", engine::Value(true));
    return a;
  }
};

TEST_F(ScreenAnimatorTest, TheAnimatorIsReadAtEachCheckSoOneNotYetBlendingCountsAsFinished) {
  RecordingScreen* screen = nullptr;
  ScreenAnimator* a = AnimatorScreen(screen, 0.5f);
  int shown = 0;
  flow.ShowScreen(screen, false, true, [&] { ++shown; });
  EXPECT_EQ(a->_pAnimState(), ScreenAnimator::EAnimState::SHOW);
  EXPECT_TRUE(screen->GetComponent<engine::Animator>()->GetBool("SHOW"));
  EXPECT_FALSE(a->_pIsTweeningIn()) << "the animator has not begun its blend";
  StepFrame();
  EXPECT_EQ(shown, 1) << "not in a transition at the screen's next check: finished";
  // Lets the 0.5 s blend into Shown run out, so that the exit below starts from a settled
  // animator.
  StepSeconds(0.7);

  // While layer 0 blends it counts as tweening; out of the blend, finished,
  // although its state is still EXIT.
  a->BeginAutoTweenOut();
  // The animator takes up the changed bool only when a frame runs; until then the state is EXIT
  // but there is no blend to read.
  StepFrame();
  EXPECT_TRUE(a->_pIsTweeningOut());
  StepSeconds(0.7);
  EXPECT_FALSE(a->_pIsTweeningOut());

  // Events clear only their own state.
  a->BeginAutoTweenOut();
  a->ANIM_EVENT_EndTweenIn();
  EXPECT_EQ(a->_pAnimState(), ScreenAnimator::EAnimState::EXIT);
  a->ANIM_EVENT_EndTweenOut();
  EXPECT_EQ(a->_pAnimState(), ScreenAnimator::EAnimState::NULL_);
}

TEST_F(ScreenAnimatorTest, LeavingAStateClearsOnlyTheMatchingAnimatorState) {
  ScreenAnimatorStateBehaviour behaviour;
  behaviour.Configure({{"_animationType", "TWEEN_OUT"}});
  RecordingScreen* screen = nullptr;
  ScreenAnimator* a = AnimatorScreen(screen, 0.1f);
  auto* animator = screen->GetComponent<engine::Animator>();
  a->_pAnimState(ScreenAnimator::EAnimState::SHOW);
  // A TWEEN_OUT behaviour answers only to EXIT: SHOW stays as it is here, while the second call
  // turns EXIT into NULL_.
  behaviour.OnStateExit(animator, {}, 0);
  EXPECT_EQ(a->_pAnimState(), ScreenAnimator::EAnimState::SHOW);
  a->_pAnimState(ScreenAnimator::EAnimState::EXIT);
  behaviour.OnStateExit(animator, {}, 0);
  EXPECT_EQ(a->_pAnimState(), ScreenAnimator::EAnimState::NULL_);

  // This animator has no ScreenAnimator beside it, so the behaviour has nothing to clear and
  // reports that as an error.
  auto* bare = engine::GameObject::Create("Bare")->AddComponent<engine::Animator>();
  behaviour.OnStateExit(bare, {}, 0);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[ScreenAnimatorStateBehaviour] Expected ScreenAnimator component"));
}

}  // namespace
