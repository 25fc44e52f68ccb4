/*
 * Steps an animator through a small state machine read from JSON and checks its current state, its
 * blends and the order of its notifications. A parameter set by a test moves no state until the
 * next frame evaluates the transitions; a blend then mixes both states, and the state being left
 * gets its exit call when the blend ends. State behaviours and clip events append to one shared
 * list, so their relative order can be compared. The last two tests use controllers of their own,
 * one built in code and one with bad fields.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorStateInfo;
using engine::GameObject;

std::vector<std::string>& Hooks() {
  static std::vector<std::string> hooks;
  return hooks;
}

// Records enter and exit notifications, tagged from its data fields.
class HookRecorder : public engine::StateMachineBehaviour {
  ENGINE_TYPE(HookRecorder, engine::StateMachineBehaviour)
 public:
  std::string tag = "?";
  void OnStateEnter(Animator*, const AnimatorStateInfo& info, int layer) override {
    Hooks().push_back(tag + ".enter." + info.name + "." + std::to_string(layer));
  }
  void OnStateExit(Animator*, const AnimatorStateInfo& info, int) override {
    Hooks().push_back(tag + ".exit." + info.name);
  }
  // A missing tag keeps the present one. value() throws when the JSON is not an object, so a
  // behaviour without settings still needs an empty object.
  void Configure(const nlohmann::json& fields) override { tag = fields.value("tag", tag); }
};
ENGINE_REGISTER_TYPE(HookRecorder) {}

// The end-of-clip events of a screen's show and exit clips land here.
class ScreenEventSink : public engine::Behaviour {
  ENGINE_TYPE(ScreenEventSink, engine::Behaviour)
 public:
  void EndIn() { Hooks().push_back("event.EndIn"); }
  void EndOut() { Hooks().push_back("event.EndOut"); }
};
ENGINE_REGISTER_TYPE(ScreenEventSink) {
  t.Method("ANIM_EVENT_EndTweenIn", &ScreenEventSink::EndIn);
  t.Method("ANIM_EVENT_EndTweenOut", &ScreenEventSink::EndOut);
}

// Hidden -> Shown while "SHOW", Shown -> Hidden when not; each blend 0.25 s.
const char* SCREEN_CONTROLLER = R"({
  "name": "Screen",
  "parameters": [{"name": "SHOW", "type": "Bool", "default": false},
                 {"name": "Poke", "type": "Trigger"}],
  "clips": [
    {"name": "In", "curves": [{"property": "localScale.x", "keys": [[0, 0], [0.5, 1]]}],
     "events": [{"time": 0.5, "function": "ANIM_EVENT_EndTweenIn"}]},
    {"name": "Out", "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.5, 0]]}],
     "events": [{"time": 0.5, "function": "ANIM_EVENT_EndTweenOut"}]}
  ],
  "layers": [{
    "defaultState": "Hidden",
    "states": [
      {"name": "Hidden", "clip": "Out",
       "behaviours": [{"type": "HookRecorder", "fields": {"tag": "out"}}],
       "transitions": [{"to": "Shown", "duration": 0.25,
                        "conditions": [{"parameter": "SHOW", "mode": "If"}]}]},
      {"name": "Shown", "clip": "In",
       "behaviours": [{"type": "HookRecorder", "fields": {"tag": "in"}}],
       "transitions": [{"to": "Hidden", "duration": 0.25,
                        "conditions": [{"parameter": "SHOW", "mode": "IfNot"}]},
                       {"to": "Poked", "duration": 0, "conditions": [{"parameter": "Poke", "mode": "If"}]}]},
      {"name": "Poked", "length": 0.5,
       "transitions": [{"to": "Shown", "duration": 0, "hasExitTime": true, "exitTime": 1}]}
    ]
  }]
})";

class AnimatorTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The list is static and may still hold an earlier test's entries. It is cleared before the
    // animator is set up, as the animator's states add to it.
    Hooks().clear();
    std::vector<std::string> errors;
    controller = AnimatorController::FromJson(nlohmann::json::parse(SCREEN_CONTROLLER), errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    screen = GameObject::Create("Screen");
    screen->AddComponent<ScreenEventSink>();
    animator = screen->AddComponent<Animator>();
    animator->SetController(controller);
  }
  // During a blend the name is still that of the state being left; the new state is found through
  // GetNextAnimatorStateInfo.
  std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }

  std::shared_ptr<AnimatorController> controller;
  GameObject* screen = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ShowBlendsIntoTheShowStateAndReportsTheTransition) {
  StepFrame(0.1);
  EXPECT_EQ(State(), "Hidden");
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"out.enter.Hidden.0"}));

  animator->SetBool("SHOW", true);
  EXPECT_TRUE(animator->GetBool("SHOW"));
  EXPECT_FALSE(animator->IsInTransition(0));  // not evaluated yet
  StepFrame(0.1);
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name, "Shown");
  EXPECT_EQ(Hooks().back(), "in.enter.Shown.0");
  // The blend has run 0.2 s after these two frames, short of 0.25; the next frame takes it to 0.3
  // and ends it.
  StepFrames(2, 0.1);  // the blend counts from the frame after it began
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_EQ(State(), "Hidden");
  StepFrame(0.1);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(State(), "Shown");
  EXPECT_EQ(Hooks().back(), "out.exit.Hidden");  // the state left is told at the end of the blend
}

TEST_F(AnimatorTest, TheBlendMixesTheTwoStatesPoses) {
  animator->SetBool("SHOW", true);
  StepFrame(0.125);  // the blend begins: Hidden's clip alone, at 0.125
  EXPECT_NEAR(screen->transform()->localScale().x, 0.75f, 1e-4f);
  // The blend is 0.125 / 0.25 = 0.5 done, so each pose counts half: 0.5 * 0.5 + 0.5 * 0.25 =
  // 0.375.
  StepFrame(0.125);  // half way: Hidden's clip at 0.25 (0.5) and Shown's at 0.125 (0.25)
  EXPECT_NEAR(screen->transform()->localScale().x, 0.375f, 1e-4f);
  StepFrame(0.125);  // blend done: Shown's clip at 0.25
  EXPECT_NEAR(screen->transform()->localScale().x, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, ClipEventsAndExitHooksFollowShowAndHide) {
  animator->SetBool("SHOW", true);
  // The blend begins on the first of six frames and ends on the third, with Hidden's clip at 0.375
  // s, so its event at 0.5 is not reached. Shown's clip gets to 0.5 on the fifth frame and sends
  // EndIn.
  StepSeconds(0.75, 0.125);
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"out.enter.Hidden.0", "in.enter.Shown.0", "out.exit.Hidden",
                                               "event.EndIn"}));
  Hooks().clear();
  animator->SetBool("SHOW", false);
  StepSeconds(0.75, 0.125);
  EXPECT_EQ(Hooks(), (std::vector<std::string>{"out.enter.Hidden.0", "in.exit.Shown", "event.EndOut"}));
}

TEST_F(AnimatorTest, TriggersAreConsumedAndExitTimesWait) {
  animator->SetBool("SHOW", true);
  StepSeconds(0.5, 0.125);
  ASSERT_EQ(State(), "Shown");
  animator->SetTrigger("Poke");
  StepFrame(0.125);
  EXPECT_EQ(State(), "Poked");
  // Poked has no clip, so its length of 0.5 s sets the pace. Exit time counts in lengths of the
  // state, so 1 means 0.5 s: not yet reached here, reached on the next frame.
  StepFrame(0.25);
  EXPECT_EQ(State(), "Poked");  // waits for its exit time
  StepFrame(0.25);
  EXPECT_EQ(State(), "Shown");
  // A trigger that was still set would send Shown straight back to Poked here, as that transition
  // has no duration.
  StepFrame(0.125);
  EXPECT_EQ(State(), "Shown");  // the trigger was used up
}

TEST_F(AnimatorTest, UnknownParametersWarnAndDisablingRewinds) {
  animator->SetBool("HIDE", true);
  EXPECT_TRUE(log().Contains("parameter 'HIDE' does not exist"));
  animator->SetFloat("SHOW", 1);
  EXPECT_TRUE(log().Contains("parameter 'SHOW' is a Bool, not a Float"));

  animator->SetBool("SHOW", true);
  StepSeconds(0.5, 0.125);
  ASSERT_EQ(State(), "Shown");
  screen->SetActive(false);
  screen->SetActive(true);
  // The state name alone would not show this: if SHOW were still true, the frame below would begin
  // a blend and State() would still read Hidden.
  EXPECT_FALSE(animator->GetBool("SHOW"));
  StepFrame(0.125);
  EXPECT_EQ(State(), "Hidden");
}

TEST_F(AnimatorTest, ControllersBuiltInCodeWorkTheSame) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Spin";
  clip->AddCurve("", "localEulerAngles.y", {{0, 0}, {1, 90}});
  auto code = std::make_shared<AnimatorController>();
  code->parameters.push_back({"Go", engine::AnimatorParameterType::Bool});
  // No default state is named, so the machine starts in the first one, Idle.
  engine::AnimatorLayer layer;
  layer.states.push_back({"Idle"});
  layer.states.push_back({"Spin", clip});
  engine::AnimatorTransition go;
  go.destination = "Spin";
  go.duration = 0;
  go.conditions.push_back({AnimatorConditionMode::If, "Go"});
  layer.states[0].transitions.push_back(go);
  int made = 0;
  // The factory stands in for the lookup by type name, hence the empty string. It holds made by
  // reference, so it must not run after the test body has ended.
  layer.states[1].behaviours.push_back({"", nlohmann::json::object(), [&] {
                                          ++made;
                                          auto r = std::make_unique<HookRecorder>();
                                          r->tag = "code";
                                          return r;
                                        }});
  // push_back copies the layer, so its states, transitions and behaviours have to be complete by
  // now.
  code->layers.push_back(layer);

  GameObject* robot = GameObject::Create("Robot");
  auto* a = robot->AddComponent<Animator>();
  a->SetController(code);
  // Behaviours are built when the controller is set, not when their state is entered: the animator
  // has not left Idle yet.
  EXPECT_EQ(made, 1);
  a->SetBool("Go", true);
  StepFrame(0.25);
  StepFrame(0.25);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Spin");
  // The first frame switches to Spin at time 0 and the second plays 0.25 s of it: 90 * 0.25 =
  // 22.5.
  EXPECT_NEAR(robot->transform()->localEulerAngles().y, 22.5f, 1e-3f);
  EXPECT_NE(a->GetBehaviour<HookRecorder>(), nullptr);
}

TEST_F(AnimatorTest, BadControllerDataIsReportedByField) {
  const auto json = nlohmann::json::parse(R"({
    "parameters": [{"name": "SHOW", "type": "Colour"}],
    "layers": [{"defaultState": "Nowhere", "states": [
      {"name": "A", "clip": "NoSuchClip", "speed": "fast",
       "transitions": [{"to": "B"}, {"to": "A", "conditions": [{"parameter": "x", "mode": "Sometimes"}]}],
       "behaviours": [{"type": "NoSuchBehaviour"}]}
    ]}]
  })");
  std::vector<std::string> errors;
  auto c = AnimatorController::FromJson(json, errors);
  auto has = [&](const std::string& fragment) {
    for (const std::string& e : errors)
      if (e.find(fragment) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("parameters[0].type"));
  EXPECT_TRUE(has("states[0].clip: no clip named 'NoSuchClip'"));
  EXPECT_TRUE(has("states[0].speed: expected a number"));
  EXPECT_TRUE(has("conditions[0].mode"));
  EXPECT_TRUE(has("no state named 'B'"));
  EXPECT_TRUE(has("defaultState: no state named 'Nowhere'"));
  // A bad field is reported without costing the state or the layer that holds it.
  ASSERT_EQ(c->layers.size(), 1u);
  EXPECT_EQ(c->layers[0].states.size(), 1u);

  // An unknown behaviour type is reported when an animator builds it.
  GameObject* o = GameObject::Create("O");
  o->AddComponent<Animator>()->SetController(c);
  EXPECT_TRUE(log().Contains("no state behaviour type named 'NoSuchBehaviour'"));
  // Runs one frame on the faulty controller, whose named default state does not exist, to see that
  // it can still be stepped.
  StepFrame();
}

}  // namespace
