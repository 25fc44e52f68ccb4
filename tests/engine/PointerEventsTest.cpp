#include <memory>
#include <optional>

#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/SimulatedInput.h"
#include "engine/render/Camera.h"
#include "engine/testing/EngineTest.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;
using engine::PointerEvents;
using engine::Ray;
using engine::SimulatedInput;
using engine::Vector2;

// A straight-down camera: screen pixel (x, y) looks along -y at world
// (x / 100, z = y / 100), so screen x grows with world x and screen y (up)
// with world z (forward).
std::optional<Ray> TopDownCamera(Vector2 p) { return Ray{{p.x / 100.0f, 50.0f, p.y / 100.0f}, {0, -1, 0}}; }

Vector2 ScreenAbove(float x, float z) { return {x * 100.0f, z * 100.0f}; }

class PointerEventsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PointerEvents::SetRaySource(&TopDownCamera);
    sim_ = SimulatedInput::Install();
    a_ = Box("a", {0, 0, 0})->AddComponent<Recorder>();
    b_ = Box("b", {3, 0, 0})->AddComponent<Recorder>();
  }
  std::shared_ptr<SimulatedInput> sim_;
  Recorder* a_ = nullptr;
  Recorder* b_ = nullptr;
};

TEST_F(PointerEventsTest, HoverGivesEnterOnceAndExitWhenThePointerLeaves) {
  sim_->PointerMove(ScreenAbove(0, 0)).NextFrame().PointerMove(ScreenAbove(0.2f, 0.1f)).NextFrame();
  sim_->PointerMove(ScreenAbove(10, 10));
  StepFrame();
  EXPECT_EQ(a_->mouseEnter, 1);
  EXPECT_EQ(PointerEvents::hovered(), a_->GetComponent<engine::Collider>());
  StepFrame();  // still over it
  EXPECT_EQ(a_->mouseEnter, 1);
  StepFrame();
  EXPECT_EQ(a_->mouseExit, 1);
  EXPECT_EQ(PointerEvents::hovered(), nullptr);
  EXPECT_EQ(b_->mouseEnter, 0);
}

// A mouse standing in for a finger is over nothing until its button goes
// down: moving it enters nothing, dragging enters and leaves as a finger
// does, and lifting it leaves what it was over.
TEST_F(PointerEventsTest, AMouseStandingInForAFingerTargetsNothingWhileItsButtonIsUp) {
  engine::Input::SetMouseIsFinger(true);
  sim_->PointerMove(ScreenAbove(0, 0));
  StepFrame();
  sim_->PointerMove(ScreenAbove(3, 0));
  StepFrame();
  EXPECT_EQ(PointerEvents::hovered(), nullptr);
  EXPECT_TRUE(a_->log.empty());
  EXPECT_TRUE(b_->log.empty());
  sim_->PointerDown(ScreenAbove(0, 0));
  StepFrame();
  sim_->PointerMove(ScreenAbove(3, 0));
  StepFrame();
  EXPECT_EQ(PointerEvents::hovered(), b_->GetComponent<engine::Collider>());
  sim_->PointerUp();
  StepFrame();
  EXPECT_EQ(PointerEvents::hovered(), nullptr);
  EXPECT_EQ(a_->log, (std::vector<std::string>{"Down", "Enter", "Exit", "Up"}));
  EXPECT_EQ(b_->log, (std::vector<std::string>{"Enter", "Exit"}));
}

TEST_F(PointerEventsTest, DraggingAcrossCollidersEntersAndLeavesEachAndUpGoesToThePressedOne) {
  std::vector<Vector2> path;
  for (int i = 0; i <= 7; ++i) path.push_back(ScreenAbove(0.45f * static_cast<float>(i), 0));
  sim_->Drag(path);
  StepFrames(static_cast<int>(path.size()) + 1);
  EXPECT_EQ(a_->log, (std::vector<std::string>{"Down", "Enter", "Exit", "Up"}));
  EXPECT_EQ(b_->log, (std::vector<std::string>{"Enter"}));
  EXPECT_EQ(b_->mouseUp, 0);
}

TEST_F(PointerEventsTest, AChildColliderReachesItsObjectAndItsBodysObject) {
  GameObject* cart = GameObject::Create("cart");
  cart->transform()->SetPosition({0, 0, 5});
  GameObject* part = Box("part", {0, 0, 5});
  part->transform()->SetParent(cart->transform());
  GameObject* part2 = Box("part2", {1, 0, 5});
  part2->transform()->SetParent(cart->transform());
  cart->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  auto* onCart = cart->AddComponent<Recorder>();
  auto* onPart = part->AddComponent<Recorder>();
  auto* onPart2 = part2->AddComponent<Recorder>();
  sim_->Tap(ScreenAbove(0, 5)).PointerMove(ScreenAbove(1, 5));
  StepFrames(3);
  EXPECT_EQ(onPart->log, (std::vector<std::string>{"Down", "Enter", "Up", "Exit"}));
  // The body's object stays a target while the pointer moves between its parts.
  EXPECT_EQ(onCart->log, (std::vector<std::string>{"Down", "Enter", "Up"}));
  EXPECT_EQ(onPart2->log, (std::vector<std::string>{"Enter"}));
}

TEST_F(PointerEventsTest, TriggersCountAndTheIgnoreRaycastLayerDoesNot) {
  a_->GetComponent<engine::Collider>()->SetIsTrigger(true);
  b_->gameObject()->SetLayer(engine::Physics::IGNORE_RAYCAST_LAYER);
  sim_->Tap(ScreenAbove(0, 0)).Tap(ScreenAbove(3, 0));
  StepFrames(5);
  EXPECT_EQ(a_->mouseDown, 1);
  EXPECT_EQ(b_->mouseDown, 0);
  EXPECT_EQ(b_->mouseEnter, 0);
}

TEST_F(PointerEventsTest, TheClosestColliderAlongTheRayIsTheTarget) {
  auto* top = Box("top", {0, 2, 0})->AddComponent<Recorder>();
  sim_->Tap(ScreenAbove(0, 0));
  StepFrames(2);
  EXPECT_EQ(top->mouseDown, 1);
  EXPECT_EQ(a_->mouseDown, 0);
}

TEST_F(PointerEventsTest, NothingHappensWithoutACameraOrWhenSwitchedOff) {
  PointerEvents::SetRaySource([](Vector2) { return std::optional<Ray>{}; });
  sim_->Tap(ScreenAbove(0, 0));
  StepFrames(2);
  PointerEvents::SetRaySource(&TopDownCamera);
  PointerEvents::SetEnabled(false);
  sim_->Tap(ScreenAbove(0, 0));
  StepFrames(2);
  EXPECT_TRUE(a_->log.empty());
  PointerEvents::SetEnabled(true);
  sim_->Tap(ScreenAbove(0, 0));
  StepFrames(2);
  EXPECT_EQ(a_->log, (std::vector<std::string>{"Down", "Enter", "Up"}));
}

TEST_F(PointerEventsTest, ObjectsDestroyedOrDeactivatedWhileTargetedGetNoMoreCalls) {
  sim_->PointerDown(ScreenAbove(0, 0));
  StepFrame();
  ASSERT_EQ(a_->mouseDown, 1);
  a_->gameObject()->SetActive(false);
  sim_->PointerUp();
  StepFrame();
  EXPECT_EQ(a_->mouseUp, 0);
  EXPECT_EQ(a_->mouseExit, 0);
  sim_->PointerDown(ScreenAbove(3, 0));
  StepFrame();
  engine::DestroyImmediate(b_->gameObject());
  sim_->PointerUp();
  StepFrame();  // no crash, nothing to deliver to
  EXPECT_EQ(PointerEvents::hovered(), nullptr);
}

}  // namespace

namespace {

// The main camera looking straight down from above: its screen has x to the
// right along world +x and y up along world +z (forward).
class PointerEventsCameraTest : public engine::testing::EngineTest {};

TEST_F(PointerEventsCameraTest, TheMainCamerasRayFindsWhatIsDrawnUnderThePointer) {
  GameObject* eye = GameObject::Create("eye");
  eye->transform()->SetPosition({0, 20, 0});
  eye->transform()->SetEulerAngles({90, 0, 0});
  auto* camera = eye->AddComponent<engine::Camera>();
  auto sim = engine::SimulatedInput::Install();
  auto* centre = Box("centre", {0, 0, 0})->AddComponent<Recorder>();
  auto* right = Box("right", {4, 0, 0})->AddComponent<Recorder>();
  auto* ahead = Box("ahead", {0, 0, 4})->AddComponent<Recorder>();
  const Vector3 r = camera->WorldToScreenPoint({4, 0.5f, 0});
  const Vector3 a = camera->WorldToScreenPoint({0, 0.5f, 4});
  EXPECT_GT(r.x, 640.0f);  // +x is to the right on screen
  EXPECT_GT(a.y, 360.0f);  // +z (forward) is up on a top-down screen
  sim->Tap({640, 360}).Tap({r.x, r.y}).Tap({a.x, a.y});
  StepFrames(6);
  EXPECT_EQ(centre->mouseDown, 1);
  EXPECT_EQ(right->mouseDown, 1);
  EXPECT_EQ(ahead->mouseDown, 1);
  camera->SetFarClipPlane(10);  // the boxes are now beyond its reach
  sim->Tap({640, 360});
  StepFrames(2);
  EXPECT_EQ(centre->mouseDown, 1);
}

}  // namespace
