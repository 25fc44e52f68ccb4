/*
 * Steps a follow camera through simulated frames and checks where it ends up: that it frames a
 * weighted group of targets, eases after them when they move, and shakes on request. The fixture
 * builds one camera rig, and each test adds targets, steps frames and reads back the camera's
 * transform or the noise offset. Expected values follow from the targets' positions, weights and
 * radii, or from the rig's own framing position.
 */
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

class FollowCameraTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* go = GameObject::Create("Main Camera");
    go->transform()->SetPosition({0, 10, -10});
    go->transform()->SetEulerAngles({50, 20, 0});
    camera = go->AddComponent<Camera>();
    follow = go->AddComponent<FollowCamera>();
  }
  Transform* Target(const Vector3& at) {
    GameObject* go = GameObject::Create("Target");
    go->transform()->SetPosition(at);
    return go->transform();
  }
  // Every target's sphere lies inside the view.
  void ExpectAllInView(const std::vector<std::pair<Transform*, float>>& targets) {
    const Transform* t = camera->transform();
    for (const auto& [target, radius] : targets) {
      // The centre and four points at the sphere's radius along the camera's own right and up
      // stand in for the whole sphere; world axes would miss its edges, as the rig is pitched and
      // turned.
      for (const Vector3& offset : {Vec3::Zero, t->right() * radius, -t->right() * radius, t->up() * radius,
                                    -t->up() * radius}) {
        const Vector3 v = camera->WorldToViewportPoint(target->position() + offset);
        EXPECT_GT(v.z, camera->nearClipPlane());
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.x, 1.0f);
        EXPECT_GE(v.y, 0.0f);
        EXPECT_LE(v.y, 1.0f);
      }
    }
  }
  Camera* camera = nullptr;
  FollowCamera* follow = nullptr;
};

TEST_F(FollowCameraTest, KeepsEveryTargetOfTheGroupInView) {
  struct Layout {
    std::vector<Vector3> positions;
    float radius;
    float aspect;
  };
  const std::vector<Layout> layouts = {
      {{{0, 0, 0}}, 1, 16.0f / 9},
      {{{-20, 0, 0}, {20, 0, 0}}, 1, 16.0f / 9},
      {{{0, 0, -30}, {0, 0, 30}, {5, 0, 0}}, 4, 16.0f / 9},
      {{{-8, 0, 3}, {12, 0, -7}, {1, 6, 2}, {30, 0, 30}}, 2, 9.0f / 16},  // portrait
  };
  for (const Layout& layout : layouts) {
    // Targets of the previous layout still exist in the scene, so they must leave the group or the
    // camera would frame them too.
    follow->ClearTargets();
    camera->SetAspect(layout.aspect);
    std::vector<std::pair<Transform*, float>> targets;
    for (const Vector3& p : layout.positions) {
      targets.emplace_back(Target(p), layout.radius);
      follow->AddTarget(targets.back().first, 1.0f, layout.radius);
    }
    StepSeconds(5.0);  // let the easing settle
    ExpectAllInView(targets);
  }
}

TEST_F(FollowCameraTest, FollowsMovingTargetsSmoothlyAndWeightsPullTheCentre) {
  Transform* a = Target({0, 0, 0});
  Transform* b = Target({8, 0, 0});
  follow->AddTarget(a, 1.0f, 1.0f);
  follow->AddTarget(b, 3.0f, 1.0f);
  Vector3 centre;
  float radius = 0;
  // Weights 1 and 3 put the centre at (0 * 1 + 8 * 3) / 4 = 6; the radius is the larger of 6 + 1
  // for a and 2 + 1 for b.
  ASSERT_TRUE(follow->ComputeGroupSphere(centre, radius));
  EXPECT_NEAR(centre.x, 6.0f, 1e-5f);
  EXPECT_NEAR(radius, 7.0f, 1e-5f);  // a is 6 away, plus its radius

  follow->damping = 0.5f;
  StepFrame();
  const Vector3 start = camera->transform()->position();
  EXPECT_NEAR(glm::distance(start, follow->FramingPosition()), 0.0f, 1e-4f);  // first frame frames at once
  a->SetPosition({-40, 0, 0});
  StepFrame();
  // The centre moves to (-40 * 1 + 8 * 3) / 4 = -4. Both targets then stand still, so this goal
  // stays valid for the check after the six seconds.
  const Vector3 goal = follow->FramingPosition();
  const Vector3 now = camera->transform()->position();
  EXPECT_GT(glm::distance(now, start), 0.01f);
  EXPECT_GT(glm::distance(now, goal), 0.5f * glm::distance(start, goal));  // eased, not jumped
  StepSeconds(6.0);
  EXPECT_NEAR(glm::distance(camera->transform()->position(), goal), 0.0f, 1e-2f);

  Destroy(b->gameObject());  // gone members drop out
  StepFrame();
  ASSERT_TRUE(follow->ComputeGroupSphere(centre, radius));
  EXPECT_NEAR(centre.x, -40.0f, 1e-4f);
}

TEST_F(FollowCameraTest, NoiseGainShakesTheCameraRepeatablyAndZeroGainHoldsIt) {
  Transform* target = Target({0, 0, 0});
  follow->AddTarget(target, 1.0f, 2.0f);
  // Without damping the camera sits at its framing position plus the noise, which lets the loop
  // subtract the offset and get the still position back.
  follow->damping = 0;
  // A second rig with the same settings must shake the same way.
  GameObject* other = GameObject::Create("Twin");
  other->transform()->SetEulerAngles({50, 20, 0});
  other->AddComponent<Camera>();
  auto* twin = other->AddComponent<FollowCamera>();
  twin->AddTarget(target, 1.0f, 2.0f);
  twin->damping = 0;
  StepFrames(3);
  EXPECT_EQ(follow->noiseOffset(), Vector3(0));
  const Vector3 still = camera->transform()->position();

  // Both gains change between the same two frames, so the two rigs start shaking together and can
  // be compared frame by frame.
  follow->amplitudeGain = twin->amplitudeGain = 5;
  std::vector<Vector3> shake;
  float largest = 0;
  for (int i = 0; i < 120; ++i) {
    StepFrame();
    shake.push_back(follow->noiseOffset());
    EXPECT_EQ(follow->noiseOffset(), twin->noiseOffset());
    largest = std::max(largest, glm::length(follow->noiseOffset()));
    EXPECT_NEAR(glm::distance(camera->transform()->position() - follow->noiseOffset(), still), 0.0f, 1e-4f);
  }
  EXPECT_GT(largest, 0.2f);
  // The 5 repeats the gain set above and has to change with it.
  EXPECT_LE(largest, follow->amplitude * 5 * 1.6f);
  EXPECT_NE(shake[10], shake[40]);

  follow->amplitudeGain = 0;  // a shake ends by letting the gain fall to 0
  StepFrame();
  EXPECT_NEAR(glm::distance(camera->transform()->position(), still), 0.0f, 1e-5f);
}

}  // namespace
