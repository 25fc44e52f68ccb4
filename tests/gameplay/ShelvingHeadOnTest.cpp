// The shipped levels' shelving as a forklift meets it: every shelving piece
// can fall, every level with shelving can collapse it, and the shelving a
// forklift hits head-on is the shelving that falls.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/hazards/CollapseController.h"
#include "gameplay/hazards/ShelfPart.h"
#include "runner/LevelRunner.h"

namespace {

namespace fs = std::filesystem;

class ShelvingHeadOnTest : public engine::testing::EngineTest {};

// A shelving collider without a body or a shelf part would stop a forklift
// and never fall; a level without its collapse controller ignores every
// shelving contact, so a forklift drives through.
TEST_F(ShelvingHeadOnTest, EveryShippedShelvingPieceCanFallAndEveryLevelCanCollapseIt) {
  engine::Paths::SetContentPath({});
  engine::Content::Initialise();
  int levels = 0;
  for (int index = 0;; ++index) {
    const std::string name = GameDefines::GlobalDefines::LevelSceneName(index);
    if (engine::SceneManager::BuildIndexOf(name) < 0) break;
    SCOPED_TRACE(name);
    ++levels;
    ASSERT_NE(engine::SceneManager::LoadScene(name), nullptr);
    int shelving = 0;
    for (engine::Collider* collider : engine::FindObjectsOfType<engine::Collider>(true)) {
      if (!collider->gameObject()->CompareTag(GameDefines::GlobalDefines::TAG_SHELVING)) continue;
      ++shelving;
      EXPECT_NE(collider->attachedRigidbody(), nullptr) << collider->gameObject()->GetName();
      EXPECT_NE(collider->gameObject()->GetComponent<ShelfPart>(), nullptr) << collider->gameObject()->GetName();
    }
    if (shelving > 0) {
      EXPECT_EQ(engine::FindObjectsOfType<CollapseController>().size(), 1u);
    }
  }
  EXPECT_EQ(levels, 12);
}

// On the first level the red forklift, turned north into its first stack,
// hits that stack's shelving head-on: the level ends SHELF_HEAD_ON and every
// piece of that shelving falls, while the other stacks, further than the
// collapse reaches, stay up.
TEST_F(ShelvingHeadOnTest, AForkliftDrivenIntoAStackBringsDownThatStacksShelving) {
  LevelRunner::Options options;
  options.level = 1;
  options.solution = fs::path(engine::Paths::ContentPath()) / "levels" / "ZerkLevel1.fail-shelf-head-on.json";
  LevelRunner::Outcome outcome;
  std::string error;
  ASSERT_TRUE(LevelRunner::Play(options, outcome, error)) << error;
  EXPECT_EQ(outcome.state, "GAME_OVER");
  EXPECT_EQ(outcome.cause, ELevelEndCause::SHELF_HEAD_ON);
  const struct {
    const char* stack;
    bool falls;
  } stacks[] = {{"StackA", true}, {"StackB", false}, {"StackC", false}};
  for (const auto& s : stacks) {
    SCOPED_TRACE(s.stack);
    engine::GameObject* stack = engine::GameObject::Find(s.stack);
    ASSERT_NE(stack, nullptr);
    const std::vector<ShelfPart*> parts = stack->GetComponentsInChildren<ShelfPart>();
    ASSERT_FALSE(parts.empty());
    for (const ShelfPart* part : parts) EXPECT_EQ(part->_pIsCollapsing(), s.falls) << part->gameObject()->GetName();
  }
}

}  // namespace
