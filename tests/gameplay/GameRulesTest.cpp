// Rules of play on shipped level scenes that a small slip would bend: the
// reach a pickup needs, and which shelving an explosion brings down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "LevelSceneSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/hazards/CollapseController.h"
#include "gameplay/hazards/ExplosiveBox.h"
#include "gameplay/hazards/ShelfPart.h"
#include "gameplay/level/GameController.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/BoxStack.h"

namespace {

using EGameState = GameController::EGameState;

float Distance(const engine::Vector3& a, const engine::Vector3& b) {
  const engine::Vector3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class GameRulesTest : public levelscene::LevelSceneTest {};

// At time scale 1 the reach is sqrt(12), about 3.46 units, from the carry
// point or from the forklift's own position: a stack within reach of
// either one is asked for its box; within reach of neither, it is not.
TEST_F(GameRulesTest, APickupNeedsTheReachOfTheCarryPointOrOfTheBody) {
  const float reach = std::sqrt(12.0f);
  const struct {
    const char* name;
    bool carryNearer;  // the forklift faces the stack (its carry point nearer) or has it behind
    float within;      // the nearer of carry point and body is this far from the stack
    bool picksUp;
  } cases[] = {
      {"carry point within, body out of reach", true, reach - 0.2f, true},
      {"body within, carry point out of reach", false, reach - 0.2f, true},
      {"both out of reach", true, reach + 0.2f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GameController& game = Load("ZerkLevel1");
    ForkLift* red = Named<ForkLift>("ForkLiftRed");
    BoxStack* stack = Named<BoxStack>("StackA");  // red under green; the other stacks are six units and more away
    ASSERT_TRUE(red && stack && red->_pCarryPoint());

    // Between two paths a pass marks the top box of any colour, the next pass the one beneath.
    game.SwitchGameState(EGameState::DRAW_PATH);
    for (int pass = 0; pass < 2; ++pass) {
      stack->OnMouseExit();
      stack->OnMouseEnter();
      clock().Advance(0.6);
    }
    bool redMarked = false;
    for (const engine::Ref<Box>& box : stack->_pBoxesMarkedForPickup())
      redMarked = redMarked || (box && box->_pColour() == Box::EBoxColour::RED);
    ASSERT_TRUE(redMarked);
    game.SwitchGameState(EGameState::MOVE_FORKLIFTS);

    // The forklift heading north (+z) on the line through the stack: south
    // of it, facing it, or north of it, with the stack behind.
    red->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
    const engine::Vector3 stackAt = stack->transform()->position();
    red->transform()->SetRotation(engine::LookRotation({0, 0, 1}));
    red->transform()->SetPosition({0, 0, 0});
    const engine::Vector3 carryOffset = red->_pCarryPoint()->position() - red->transform()->position();
    const float ahead = carryOffset.z;
    ASSERT_GT(ahead, 0.5f) << "the carry point sits ahead of the body";
    if (c.carryNearer) {
      const float flat = std::sqrt(std::max(0.0f, c.within * c.within - carryOffset.y * carryOffset.y));
      red->transform()->SetPosition({stackAt.x - carryOffset.x, stackAt.y, stackAt.z - flat - ahead});
    } else {
      red->transform()->SetPosition({stackAt.x, stackAt.y, stackAt.z + c.within});
    }
    const float carry = Distance(red->_pCarryPoint()->position(), stackAt);
    const float own = Distance(red->transform()->position(), stackAt);
    ASSERT_NEAR(std::min(carry, own), c.within, 0.05f);
    ASSERT_GT(std::max(carry, own), reach + 0.3f) << "the other point is well out of reach";

    red->SwitchState(ForkLift::EState::FOLLOW_PATH);
    red->CheckBoxCollection();
    EXPECT_EQ(red->_pState() == ForkLift::EState::COLLECT_BOX, c.picksUp);
    EXPECT_EQ(red->_pCollectedBoxes().size(), c.picksUp ? 1u : 0u);
  }
}

// An explosive box that goes off brings down the shelving piece nearest to
// it at once, not the farthest; the rest follows only through the chain.
TEST_F(GameRulesTest, AnExplosionBringsDownTheNearestShelvingNotTheFarthest) {
  Load("ZerkLevel5");
  ExplosiveBox* box = Named<ExplosiveBox>("ExplosiveBox1");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(CollapseController::_pExists());
  const engine::Vector3 at = box->transform()->position();
  ShelfPart* nearest = nullptr;
  ShelfPart* farthest = nullptr;
  for (ShelfPart* part : engine::FindObjectsOfType<ShelfPart>()) {
    const float d = Distance(part->transform()->position(), at);
    if (!nearest || d < Distance(nearest->transform()->position(), at)) nearest = part;
    if (!farthest || d > Distance(farthest->transform()->position(), at)) farthest = part;
  }
  ASSERT_TRUE(nearest && farthest && nearest != farthest);

  box->Explode();
  EXPECT_TRUE(nearest->_pIsCollapsing()) << nearest->GetName();
  EXPECT_FALSE(farthest->_pIsCollapsing()) << farthest->GetName();
}

}  // namespace
