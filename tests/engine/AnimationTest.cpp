/*
 * Plays keyframe clips on a small hierarchy, a box with a child named Shadow, by stepping frames
 * of fixed length and reading back the transforms, group alpha and active flags the curves drive.
 * Clip events call methods by name on the box's components, and those methods append to one list
 * that outlives a test, so the fixture empties it before each. The last two tests leave the player
 * out: one loads a clip from JSON, the other applies weighted clips straight to the box.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationSampling.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/CanvasGroup.h"

namespace {

using engine::Animation;
using engine::AnimationClip;
using engine::GameObject;
using engine::Vector3;
using engine::WrapMode;

std::vector<std::string>& Received() {
  static std::vector<std::string> calls;
  return calls;
}

// A component with methods that clip events call by name.
class ClipEventReceiver : public engine::Behaviour {
  ENGINE_TYPE(ClipEventReceiver, engine::Behaviour)
 public:
  void Land() { Received().push_back("Land"); }
  void Blink() { Received().push_back("Blink"); }
};

// Clip events look methods up by the strings given here. A name with no entry, such as Unheard in
// a test below, reaches no receiver.
ENGINE_REGISTER_TYPE(ClipEventReceiver) {
  t.Method("Land", &ClipEventReceiver::Land);
  t.Method("Blink", &ClipEventReceiver::Blink);
}

// Lasts one second. The box's height goes from 1 to 2 at 0.5 s and back, and the shadow moves from
// 0 to 4. An empty path means the player's own object. The height ends where it began, so it is
// the shadow that tells a finished clip from an unplayed one.
std::shared_ptr<AnimationClip> Bounce(WrapMode mode = WrapMode::Once) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Bounce";
  clip->wrapMode = mode;
  clip->AddCurve("", "localScale.y", {{0, 1}, {0.5f, 2}, {1, 1}});
  clip->AddCurve("Shadow", "localPosition.x", {{0, 0}, {1, 4}});
  return clip;
}

class AnimationTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Received().clear();
    object = GameObject::Create("Box");
    shadow = GameObject::Create("Shadow");
    shadow->transform()->SetParent(object->transform());
  }
  Animation* AddPlayer(std::shared_ptr<AnimationClip> clip, bool automatic) {
    // Added inactive, so its settings are in place before it starts.
    object->SetActive(false);
    auto* player = object->AddComponent<Animation>();
    player->SetClip(std::move(clip));
    player->SetPlayAutomatically(automatic);
    object->SetActive(true);
    return player;
  }
  GameObject* object = nullptr;
  GameObject* shadow = nullptr;
};

TEST_F(AnimationTest, PlaysAClipByNameAndStopsAfterItsLastFrame) {
  Animation* player = AddPlayer(Bounce(), false);
  StepFrame(0.25);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(object->transform()->localScale().y, 1.0f);

  ASSERT_TRUE(player->Play("Bounce"));
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(player->IsPlaying("Bounce"));
  StepFrame(0.25);
  // 0.25 s is half way between the keys at 0 and 0.5, so the height is 1.5; the shadow has covered
  // a quarter of its way to 4.
  EXPECT_NEAR(object->transform()->localScale().y, 1.5f, 1e-5f);
  EXPECT_NEAR(shadow->transform()->localPosition().x, 1.0f, 1e-5f);
  StepSeconds(0.75, 0.25);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(object->transform()->localScale().y, 1.0f);
  EXPECT_FLOAT_EQ(shadow->transform()->localPosition().x, 4.0f);  // the last frame was shown
}

TEST_F(AnimationTest, PlayAutomaticallyStopUnknownNamesAndLooping) {
  Animation* automatic = AddPlayer(Bounce(WrapMode::Loop), true);
  StepFrame(0.25);
  EXPECT_TRUE(automatic->isPlaying());
  StepSeconds(1.0, 0.25);
  EXPECT_TRUE(automatic->isPlaying());  // a looping clip keeps going
  // 1.25 s in total wraps to 0.25 s into the second pass, which gives 1.5 again.
  EXPECT_NEAR(object->transform()->localScale().y, 1.5f, 1e-5f);
  automatic->Stop();
  EXPECT_FALSE(automatic->isPlaying());
  EXPECT_FALSE(automatic->Play("Missing"));
  EXPECT_TRUE(log().Contains("no clip named 'Missing'"));
}

TEST_F(AnimationTest, EventsCallNamedMethodsOnTheObjectsComponents) {
  object->AddComponent<ClipEventReceiver>();
  auto clip = Bounce();
  clip->AddEvent(0, "Blink").AddEvent(0.5f, "Land").AddEvent(0.9f, "Unheard");
  Animation* player = AddPlayer(clip, false);
  player->Play("Bounce");
  // An event at time 0 runs inside Play, before any frame has been stepped.
  EXPECT_EQ(Received(), (std::vector<std::string>{"Blink"}));
  StepSeconds(0.75, 0.25);
  EXPECT_EQ(Received(), (std::vector<std::string>{"Blink", "Land"}));
  StepSeconds(0.5, 0.25);
  EXPECT_EQ(Received(), (std::vector<std::string>{"Blink", "Land"}));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "'Unheard' on 'Box' has no receiver"));
}

TEST_F(AnimationTest, LoopingEventsRunOncePerPass) {
  object->AddComponent<ClipEventReceiver>();
  auto clip = Bounce(WrapMode::Loop);
  clip->AddEvent(0.5f, "Land");
  AddPlayer(clip, true);
  // Three passes of a one-second clip cross the event at 0.5, 1.5 and 2.5 s.
  StepSeconds(3.0, 0.25);
  EXPECT_EQ(Received().size(), 3u);
}

TEST_F(AnimationTest, ClipsFadePanelGroupsAndSwitchObjects) {
  auto* group = object->AddComponent<engine::ui::CanvasGroup>();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "FadeIn";
  clip->AddCurve("", "CanvasGroup.alpha", {{0, 0}, {1, 1}});
  clip->AddCurve("Shadow", "active", {{0, 0}, {0.5f, 1}});
  clip->AddCurve("", "NoSuchComponent.value", {{0, 5}});
  Animation* player = AddPlayer(clip, false);
  player->Play("FadeIn");
  // Play applies the pose at time 0 at once, so both values can be checked before a step.
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_FALSE(shadow->activeSelf());
  StepFrame(0.25);
  EXPECT_NEAR(group->alpha(), 0.25f, 1e-5f);
  StepFrame(0.25);
  EXPECT_TRUE(shadow->activeSelf());
}

TEST_F(AnimationTest, ClipsLoadFromJsonAndReportBadFields) {
  const auto json = nlohmann::json::parse(R"({
    "name": "Pop", "wrapMode": "Loop", "length": 2,
    "curves": [{"property": "localScale.x", "keys": [[0, 1], [1, 3]]},
               {"path": "Shadow", "property": "localPosition.z", "keys": [[0, 0], "bad"]},
               {"keys": []}],
    "events": [{"time": 1, "function": "Land"}, {"time": "soon"}]
  })");
  std::vector<std::string> errors;
  auto clip = AnimationClip::FromJson(json, errors);
  EXPECT_EQ(clip->name, "Pop");
  EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  // The entry without a property is dropped, while the one with a bad key stays with its one good
  // key. The unusable event is dropped too. Each of the three faults adds one error, and the rest
  // of the clip still loads.
  ASSERT_EQ(clip->curves.size(), 2u);
  EXPECT_FLOAT_EQ(clip->curves[0].Evaluate(0.5f), 2.0f);
  EXPECT_EQ(clip->curves[1].keys.size(), 1u);
  EXPECT_EQ(clip->events.size(), 1u);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("curves[1].keys"), std::string::npos);
}

// Blending clips onto one pose: each property takes the weighted mean of
// the clips that animate it, and what their weights leave short of one
// comes from the value it had.
TEST_F(AnimationTest, ApplyClipsBlendsWeightsPerProperty) {
  // The value is the same at every time, so the results below depend on the weights alone.
  auto flat = [](const char* path, const char* property, float value) {
    auto clip = std::make_shared<AnimationClip>();
    clip->AddCurve(path, property, {{0, value}, {1, value}});
    return clip;
  };
  const auto scaleTwo = flat("", "localScale.y", 2);
  const auto scaleSix = flat("", "localScale.y", 6);
  const auto shadowAt8 = flat("Shadow", "localPosition.x", 8);
  const auto missing = flat("Nowhere", "localPosition.x", 5);
  struct Case {
    const char* name;
    std::vector<engine::WeightedClip> clips;
    float scaleY;    // starts at 1
    float shadowX;   // starts at 0
  };
  // The table holds plain pointers, so the clips above must outlive it. Weights 0.5 and 0.5 give
  // 0.5 * 2 + 0.5 * 6 = 4; weights 1 and 1 are divided by their sum, which gives 4 again; a lone
  // 0.25 gives 1.5 + 0.75 = 2.25, the 0.75 being the share of the starting height 1.
  const std::vector<Case> cases = {
      {"one clip, full weight", {{scaleTwo.get(), 0, 1}}, 2, 0},
      {"two clips share the weight", {{scaleTwo.get(), 0, 0.5f}, {scaleSix.get(), 0, 0.5f}}, 4, 0},
      {"short of one keeps the rest", {{scaleSix.get(), 0, 0.25f}}, 0.25f * 6 + 0.75f, 0},
      {"over one is normalised", {{scaleTwo.get(), 0, 1}, {scaleSix.get(), 0, 1}}, 4, 0},
      {"each property its own weight", {{scaleTwo.get(), 0, 0.5f}, {shadowAt8.get(), 0, 0.5f}}, 1.5f, 4},
      {"zero weight and a missing object are passed over",
       {{scaleSix.get(), 0, 0}, {missing.get(), 0, 1}, {shadowAt8.get(), 0, 1}}, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What the weights leave short of one comes from the current value, so a pose left by the case
    // before would change the result.
    object->transform()->SetLocalScale(Vector3(1, 1, 1));
    shadow->transform()->SetLocalPosition(Vector3(0, 0, 0));
    engine::ApplyClips(object, c.clips);
    EXPECT_NEAR(object->transform()->localScale().y, c.scaleY, 1e-5f);
    EXPECT_NEAR(shadow->transform()->localPosition().x, c.shadowX, 1e-5f);
  }
}

}  // namespace
