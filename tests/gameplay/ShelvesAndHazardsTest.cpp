// Shelving collapse and the level's hazards on the shipped hazard levels,
// in the real physics world: the one collapse per level and its chain, the
// explosive box, the oil slick and the robot's ragdoll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/hazards/CollapseController.h"
#include "gameplay/hazards/ExplosiveBox.h"
#include "gameplay/hazards/OilSlick.h"
#include "gameplay/hazards/RagdollCollisionCheck.h"
#include "gameplay/hazards/RagdollController.h"
#include "gameplay/hazards/ShelfPart.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/Conveyor.h"

namespace {

using EGameState = GameController::EGameState;
using GameDefines::GlobalDefines;

constexpr int SHELVING_LAYER = 12;
constexpr int COLLAPSED_LAYER = 16;

class ShelvesAndHazardsTest : public engine::testing::EngineTest {
 protected:
  GameController& Load(const char* level) {
    clock().Advance(10);
    engine::SceneManager::LoadScene(level);
    StepFrame();
    EXPECT_TRUE(GameController::_pExists());
    EXPECT_TRUE(CollapseController::_pExists());
    GameController& controller = *GameController::_pInstance();
    controller.SwitchGameState(EGameState::RUNNING);
    return controller;
  }
  template <typename T>
  static T* Named(const std::string& name) {
    for (T* t : engine::FindObjectsOfType<T>())
      if (t->GetName() == name) return t;
    return nullptr;
  }
  // The pieces of one shelving row, found by the row's name.
  static std::vector<ShelfPart*> PiecesOf(const std::string& row) {
    std::vector<ShelfPart*> pieces;
    for (ShelfPart* part : engine::FindObjectsOfType<ShelfPart>()) {
      const engine::Transform* unit = part->transform()->parent();
      const engine::Transform* owner = unit ? unit->parent() : nullptr;
      if (owner && owner->gameObject()->GetName() == row) pieces.push_back(part);
    }
    return pieces;
  }
  static bool Standing(const ShelfPart* part) {
    const engine::Rigidbody* body = part->GetComponent<engine::Rigidbody>();
    return !part->_pIsCollapsing() && part->gameObject()->layer() == SHELVING_LAYER && body && body->isKinematic();
  }
  static bool Fallen(const ShelfPart* part) {
    const engine::Rigidbody* body = part->GetComponent<engine::Rigidbody>();
    return part->_pIsCollapsing() && part->gameObject()->layer() == COLLAPSED_LAYER && body && !body->isKinematic();
  }
  static engine::Collision Hit(engine::Collider* other, const engine::Vector3& point) {
    engine::ContactPoint contact;
    contact.point = point;
    contact.otherCollider = other;
    return engine::Collision(other, {contact}, {0, 0, 0});
  }
};

TEST_F(ShelvesAndHazardsTest, ShelvingStandsStillUntilSomethingHitsIt) {
  Load("ZerkLevel4");
  const std::vector<ShelfPart*> pieces = PiecesOf("ShelvingSouth");
  ASSERT_EQ(pieces.size(), 3u);
  StepSeconds(1.0);
  for (const ShelfPart* part : pieces) {
    EXPECT_TRUE(Standing(part)) << part->GetName();
    EXPECT_EQ(part->_pCollapseLayer(), COLLAPSED_LAYER);
  }
  EXPECT_TRUE(LevelServices::Get().CollapseControllerExists());
  EXPECT_FALSE(LevelServices::Get().isCollapsing());
}

// The first hard hit ends the level with its cause and brings down the
// pieces near it, then the chain takes every connected piece; shelving
// beyond reach stays, and a second hit elsewhere changes nothing.
TEST_F(ShelvesAndHazardsTest, TheLevelCollapsesOnceAndTheChainTakesOnlyConnectedShelving) {
  GameController& game = Load("ZerkLevel4");
  CollapseController& collapse = *CollapseController::_pInstance();
  const std::vector<ShelfPart*> south = PiecesOf("ShelvingSouth");
  const std::vector<ShelfPart*> reject = PiecesOf("ShelvingReject");
  ASSERT_EQ(south.size(), 3u);
  ASSERT_EQ(reject.size(), 3u);

  LevelServices::Get().triggerCollapse(south.front()->transform()->position(), ELevelEndCause::SHELF_HEAD_ON);
  EXPECT_TRUE(collapse._pIsCollapsing());
  EXPECT_EQ(game._pGameState(), EGameState::GAME_OVER);
  EXPECT_EQ(game._pGameOverCause(), ELevelEndCause::SHELF_HEAD_ON);
  StepSeconds(1.0);
  for (const ShelfPart* part : south) EXPECT_TRUE(Fallen(part)) << part->GetName();

  collapse.TriggerCollapse(reject.front()->transform()->position(), ELevelEndCause::SHELF_HIT_BY_BOX);
  StepSeconds(1.0);
  for (const ShelfPart* part : reject) EXPECT_TRUE(Standing(part)) << part->GetName();
  EXPECT_EQ(game._pGameOverCause(), ELevelEndCause::SHELF_HEAD_ON);
}

// A wrong box thrown onto the reject point lands on the shelving there.
TEST_F(ShelvesAndHazardsTest, AThrownWrongBoxLandingOnShelvingBringsItDown) {
  GameController& game = Load("ZerkLevel4");
  Box* box = Named<Box>("StackABox3");
  ASSERT_NE(box, nullptr);
  Conveyor* conveyor = Named<Conveyor>("ConveyorRed");
  ASSERT_NE(conveyor, nullptr);
  // Unloaded as a wrong box: it rides the conveyor and is thrown off its end.
  box->SetOnForkLift();
  box->MoveToConveyor(0, conveyor->_pDropOffPoint(), false);
  for (int frame = 0; frame < 900 && game._pGameState() != EGameState::GAME_OVER; ++frame) StepFrame();
  ASSERT_EQ(game._pGameState(), EGameState::GAME_OVER);
  EXPECT_EQ(game._pGameOverCause(), ELevelEndCause::SHELF_HIT_BY_BOX);
  StepSeconds(1.0);
  for (const ShelfPart* part : PiecesOf("ShelvingReject")) EXPECT_TRUE(Fallen(part)) << part->GetName();
  for (const ShelfPart* part : PiecesOf("ShelvingSouth")) EXPECT_TRUE(Standing(part)) << part->GetName();
}

TEST_F(ShelvesAndHazardsTest, ACollapseWithNothingInReachEndsTheLevelButBringsNothingDown) {
  GameController& game = Load("ZerkLevel4");
  CollapseController::_pInstance()->TriggerCollapse({0, 100, 0}, ELevelEndCause::SHELF_HIT_BY_BOX);
  EXPECT_EQ(game._pGameState(), EGameState::GAME_OVER);
  EXPECT_EQ(game._pGameOverCause(), ELevelEndCause::SHELF_HIT_BY_BOX);
  StepSeconds(1.0);
  for (const ShelfPart* part : engine::FindObjectsOfType<ShelfPart>()) EXPECT_TRUE(Standing(part));
  // Contacts with shelving are ignored from now on.
  EXPECT_TRUE(LevelServices::Get().isCollapsing());
}

// A brush shakes the pieces in reach into motion; they stay on the
// shelving layer and do not count as fallen.
TEST_F(ShelvesAndHazardsTest, ABrushWobblesNearbyPiecesWithoutEndingTheLevel) {
  GameController& game = Load("ZerkLevel4");
  const std::vector<ShelfPart*> south = PiecesOf("ShelvingSouth");
  const std::vector<ShelfPart*> reject = PiecesOf("ShelvingReject");
  LevelServices::Get().triggerWobble(south.front()->transform()->position(), {0, 0, -1});
  StepFrame();
  for (const ShelfPart* part : south) {
    const engine::Rigidbody* body = part->GetComponent<engine::Rigidbody>();
    EXPECT_FALSE(body->isKinematic()) << part->GetName();
    EXPECT_FALSE(part->_pIsCollapsing());
    EXPECT_EQ(part->gameObject()->layer(), SHELVING_LAYER);
  }
  for (const ShelfPart* part : reject) EXPECT_TRUE(Standing(part));
  EXPECT_EQ(game._pGameState(), EGameState::RUNNING);
}

// A box that touches shelving brings it down without going off and stays
// armed; a forklift sets it off once, is thrown along the floor towards the
// box's centre and turned over, the nearest shelving falls and the level ends; a second forklift on the
// spent box does nothing.
TEST_F(ShelvesAndHazardsTest, TheExplosiveBoxCollapsesShelvingItTouchesAndExplodesOnceUnderAForkLift) {
  GameController& game = Load("ZerkLevel5");
  ExplosiveBox* box = Named<ExplosiveBox>("ExplosiveBox1");
  ForkLift* forkLift = Named<ForkLift>("ForkLiftRed");
  ASSERT_TRUE(box && forkLift);
  const std::vector<ShelfPart*> south = PiecesOf("ShelvingSouth");
  ASSERT_EQ(south.size(), 3u);
  engine::GameObject* fx = nullptr;
  for (engine::Transform* child : box->transform()->children())
    if (child->gameObject()->GetName() == "ExplosionFx") fx = child->gameObject();
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->activeSelf());

  // The explosion is not reached through shelving: the nearest piece
  // falls even though the level is not collapsing.
  const engine::Vector3 centre = box->transform()->position();
  const engine::Vector3 point = centre + engine::Vector3(-0.5f, 0.5f, 0);
  engine::Collider* forkLiftCollider = forkLift->GetComponent<engine::Collider>();
  engine::Rigidbody* forkLiftBody = forkLift->GetComponent<engine::Rigidbody>();
  const engine::Vector3 v = forkLiftBody->velocity();
  box->OnCollisionEnter(Hit(forkLiftCollider, point));
  const engine::Vector3 pushed = forkLiftBody->velocity();
  EXPECT_TRUE(box->_pHasExploded());
  EXPECT_TRUE(fx->activeSelf());
  ASSERT_NE(forkLift->_ragdollController.Get(), nullptr);
  EXPECT_TRUE(forkLift->_ragdollController->_pIsRagdoll()) << "the robot went limp";
  EXPECT_NE(forkLift->_ragdollController->transform()->parent(), forkLift->transform());
  EXPECT_EQ(game._pGameState(), EGameState::GAME_OVER);
  EXPECT_EQ(game._pGameOverCause(), ELevelEndCause::EXPLOSIVE);
  EXPECT_FALSE(CollapseController::_pInstance()->_pIsCollapsing());
  EXPECT_GT(pushed.x - v.x, 1.0f) << "pushed from the contact point towards the box's centre (+x)";
  EXPECT_NEAR(pushed.y - v.y, 0.0f, 1e-3f) << "thrown along the floor, not into it";
  EXPECT_GT(forkLiftBody->angularVelocity().x, 1.0f) << "turned over about the push (+x), rotation freed";
  StepSeconds(1.0);
  for (const ShelfPart* part : south) EXPECT_TRUE(Fallen(part)) << part->GetName();

  box->OnCollisionEnter(Hit(forkLiftCollider, point));  // spent: nothing more
  EXPECT_TRUE(box->_pHasExploded());
}

TEST_F(ShelvesAndHazardsTest, AnExplosiveBoxTouchingShelvingCollapsesItAndStaysArmed) {
  GameController& game = Load("ZerkLevel5");
  ExplosiveBox* box = Named<ExplosiveBox>("ExplosiveBox1");
  ASSERT_NE(box, nullptr);
  ShelfPart* piece = PiecesOf("ShelvingSouth").front();
  box->OnCollisionEnter(Hit(piece->GetComponent<engine::Collider>(), piece->transform()->position()));
  EXPECT_FALSE(box->_pHasExploded());
  EXPECT_TRUE(CollapseController::_pInstance()->_pIsCollapsing());
  EXPECT_EQ(game._pGameState(), EGameState::GAME_OVER);
  EXPECT_EQ(game._pGameOverCause(), ELevelEndCause::EXPLOSIVE);
}

// Only a forklift that is driving, entering with its own collider, spins.
TEST_F(ShelvesAndHazardsTest, AnOilSlickSpinsOnlyADrivingForkLiftEnteringWithItsOwnCollider) {
  Load("ZerkLevel5");
  OilSlick* slick = Named<OilSlick>("OilSlick1");
  ForkLift* forkLift = Named<ForkLift>("ForkLiftRed");
  ASSERT_TRUE(slick && forkLift);
  engine::GameObject* child = engine::GameObject::Create("ForkLiftChildCollider");
  child->transform()->SetParent(forkLift->transform(), false);
  child->SetTag(GlobalDefines::TAG_FORKLIFT);
  engine::Collider* childCollider = child->AddComponent<engine::BoxCollider>();
  engine::Collider* ownCollider = forkLift->GetComponent<engine::Collider>();

  const struct {
    ForkLift::EState before;
    bool ownCollider;
    ForkLift::EState after;
  } cases[] = {
      {ForkLift::EState::FOLLOW_PATH, true, ForkLift::EState::SPIN},
      {ForkLift::EState::FOLLOW_PATH, false, ForkLift::EState::FOLLOW_PATH},
      {ForkLift::EState::IDLE, true, ForkLift::EState::IDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ForkLift::StateName(c.before));
    clock().Advance(10);  // past the spin cooldown
    forkLift->SwitchState(ForkLift::EState::IDLE);
    forkLift->SwitchState(c.before);
    slick->OnTriggerEnter(c.ownCollider ? ownCollider : childCollider);
    EXPECT_EQ(forkLift->_pState(), c.after);
  }
}

// The spin's cooldown counts from a spin that happened: a slick met in the
// first seconds of a run spins the forklift, and only a slick met within
// five seconds of that spin's start or end is refused.
TEST_F(ShelvesAndHazardsTest, AnOilSlickSpinsAForkLiftFromTheFirstSecondsOfTheRun) {
  engine::SceneManager::LoadScene("ZerkLevel5");
  StepFrame();
  ASSERT_TRUE(GameController::_pExists());
  GameController::_pInstance()->SwitchGameState(EGameState::RUNNING);
  OilSlick* slick = Named<OilSlick>("OilSlick1");
  ForkLift* forkLift = Named<ForkLift>("ForkLiftRed");
  ASSERT_TRUE(slick && forkLift);
  engine::Collider* collider = forkLift->GetComponent<engine::Collider>();
  ASSERT_LT(engine::Time::realtimeSinceStartup(), 1.0);

  const struct {
    double advance;  // real seconds before the slick is met
    ForkLift::EState after;
  } steps[] = {
      {0.0, ForkLift::EState::SPIN},         // the run's first second
      {4.0, ForkLift::EState::FOLLOW_PATH},  // four seconds after that spin began
      {1.5, ForkLift::EState::SPIN},         // five and a half
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.advance);
    clock().Advance(step.advance);
    forkLift->SwitchState(ForkLift::EState::IDLE);
    forkLift->SwitchState(ForkLift::EState::FOLLOW_PATH);
    slick->OnTriggerEnter(collider);
    EXPECT_EQ(forkLift->_pState(), step.after);
  }
}

// The robot drives animated, with kinematic limbs and its colliders off;
// a crash detaches it and lets it go limp; without an animator it stays.
class RagdollTest : public engine::testing::EngineTest {
 protected:
  struct Robot {
    engine::GameObject* seat = nullptr;
    engine::GameObject* torso = nullptr;
    engine::GameObject* arm = nullptr;
    RagdollController* ragdoll = nullptr;
    engine::Animator* animator = nullptr;
  };
  Robot Build(bool withAnimator) {
    Robot r;
    r.seat = engine::GameObject::Create("Seat");
    r.torso = engine::GameObject::Create("Torso");
    r.torso->SetActive(false);
    r.torso->transform()->SetParent(r.seat->transform(), false);
    r.torso->transform()->SetLocalPosition({0, 1, 0});
    r.torso->AddComponent<engine::Rigidbody>();
    r.torso->AddComponent<engine::BoxCollider>();
    r.arm = engine::GameObject::Create("Arm");
    r.arm->transform()->SetParent(r.torso->transform(), false);
    r.arm->transform()->SetLocalPosition({0.6f, 0, 0});
    r.arm->AddComponent<engine::Rigidbody>();
    r.arm->AddComponent<engine::BoxCollider>();
    r.arm->AddComponent<engine::CharacterJoint>()->SetConnectedBody(r.torso->GetComponent<engine::Rigidbody>());
    if (withAnimator) r.animator = r.torso->AddComponent<engine::Animator>();
    r.ragdoll = r.torso->AddComponent<RagdollController>();
    r.ragdoll->_animator = r.animator;
    r.torso->SetActive(true);
    return r;
  }
};

TEST_F(RagdollTest, TheRobotDrivesAnimatedAndGoesLimpOffTheForkLiftAfterACrash) {
  const Robot r = Build(true);
  ASSERT_EQ(r.ragdoll->_pBodies().size(), 2u);
  ASSERT_EQ(r.ragdoll->_pColliders().size(), 2u);
  for (engine::GameObject* limb : {r.torso, r.arm}) {
    EXPECT_TRUE(limb->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_FALSE(limb->GetComponent<engine::Collider>()->enabled());
    EXPECT_NE(limb->GetComponent<RagdollCollisionCheck>(), nullptr);
  }
  EXPECT_TRUE(r.arm->GetComponent<engine::CharacterJoint>()->enableProjection());
  EXPECT_TRUE(r.animator->enabled());

  const engine::Vector3 before = r.torso->transform()->position();
  r.ragdoll->ToggleRagdoll(true);
  EXPECT_EQ(r.torso->transform()->parent(), nullptr);
  EXPECT_NEAR(glm::distance(r.torso->transform()->position(), before), 0.0f, 1e-5f);
  EXPECT_FALSE(r.animator->enabled());
  for (engine::GameObject* limb : {r.torso, r.arm}) {
    EXPECT_FALSE(limb->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_TRUE(limb->GetComponent<engine::Collider>()->enabled());
  }
  StepSeconds(0.5);
  EXPECT_LT(r.torso->transform()->position().y, before.y) << "a limp robot falls";
}

TEST_F(RagdollTest, ARobotWithoutAnAnimatorIsReportedAndNeverGoesLimp) {
  const Robot r = Build(false);
  EXPECT_GE(log().Count(engine::LogType::Error), 1u);
  r.ragdoll->ToggleRagdoll(true);
  EXPECT_EQ(r.torso->transform()->parent(), r.seat->transform());
  EXPECT_TRUE(r.torso->GetComponent<engine::Collider>()->enabled()) << "left as the data built it";
}

}  // namespace

namespace {

// Broken shelving data: a piece without a body is reported by name and
// left out; a controller with no pieces at all shrugs off an explosion.
class BrokenShelvingTest : public engine::testing::EngineTest {};

TEST_F(BrokenShelvingTest, APieceWithoutABodyIsReportedAndLeftOutAndNoPiecesIsNoCrash) {
  engine::GameObject* controllerObject = engine::GameObject::Create("CollapseController");
  CollapseController* controller = controllerObject->AddComponent<CollapseController>();
  ASSERT_TRUE(CollapseController::_pExists());
  controller->TriggerCollapseNearestPoint({0, 0, 0});  // no pieces yet

  engine::GameObject* piece = engine::GameObject::Create("LoosePlank");
  piece->SetLayer(SHELVING_LAYER);
  piece->AddComponent<engine::BoxCollider>();
  ShelfPart* part = piece->AddComponent<ShelfPart>();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "LoosePlank"));
  part->Shake({1, 0, 0});
  controller->TriggerCollapse(piece->transform()->position(), ELevelEndCause::SHELF_HEAD_ON);
  StepSeconds(0.5);
  EXPECT_FALSE(part->_pIsCollapsing());
  EXPECT_EQ(piece->layer(), SHELVING_LAYER);
  EXPECT_TRUE(controller->_pIsCollapsing());
}

}  // namespace
