#include <functional>
#include <string>
#include <vector>

#include "GameFlowSupport.h"
#include "engine/core/GameObject.h"
#include "gameplay/hazards/CollapseController.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/tutorial/FtueController.h"

// The level's service slots belong to the parts of the game that answer
// them: each part's slots empty the moment that part is destroyed, and no
// other part's slots go with it.
namespace {

struct Part {
  const char* name;
  std::function<engine::Object*()> find;
  std::vector<std::function<bool()>> slots;  // true while the slot holds an answer
};

class LevelServicesOwnersTest : public gameflow::GameFlowTest {};

TEST_F(LevelServicesOwnersTest, EachPartsSlotsEmptyWhenThatPartIsDestroyed) {
  StartGame();  // first play: the tutorial runs in level 1
  PressTitleStart();
  LevelServices& s = LevelServices::Get();
  const std::vector<Part> parts = {
      {"collapse controller",
       [] { return CollapseController::_pExists() ? CollapseController::_pInstance() : nullptr; },
       {[&] { return bool(s.isCollapsing); }, [&] { return bool(s.triggerWobble); },
        [&] { return bool(s.triggerCollapse); }}},
      {"tutorial", [] { return FtueController::_pExists() ? FtueController::_pInstance() : nullptr; },
       {[&] { return bool(s.isTutorialInputDisabled); },
        [&] { return bool(s.isTutorialOverrideLineDrawerActive); }}},
      {"in-game screen", [] { return ScreenInGame::_pInstance(); },
       {[&] { return bool(s.isInGameScreenShowing); }, [&] { return bool(s.showLevelObjectives); }}},
      {"level complete overlay", [] { return ScreenOverlayLevelComplete::_pInstance(); },
       {[&] { return bool(s.showLevelCompleteOverlay); }}},
      {"game over overlay", [] { return ScreenOverlayGameOver::_pInstance(); },
       {[&] { return bool(s.showGameOverOverlay); }}},
      {"level sequencer", [] { return LevelController::_pExists() ? LevelController::_pInstance() : nullptr; },
       {[&] { return bool(s.currentLevelIndex); }, [&] { return bool(s.pickupCooldownSeconds); },
        [&] { return bool(s.leaveRefusedLevel); }}},
  };
  std::vector<engine::Object*> owners;
  for (const Part& part : parts) {
    engine::Object* owner = part.find();
    ASSERT_NE(owner, nullptr) << part.name;
    owners.push_back(owner);
  }
  for (size_t destroyed = 0; destroyed < parts.size(); ++destroyed) {
    SCOPED_TRACE(parts[destroyed].name);
    for (size_t i = destroyed; i < parts.size(); ++i)
      for (size_t slot = 0; slot < parts[i].slots.size(); ++slot)
        EXPECT_TRUE(parts[i].slots[slot]()) << parts[i].name << " slot " << slot << " empty too early";
    engine::DestroyImmediate(owners[destroyed]);
    for (size_t slot = 0; slot < parts[destroyed].slots.size(); ++slot)
      EXPECT_FALSE(parts[destroyed].slots[slot]()) << "slot " << slot << " kept after its part was destroyed";
  }
  // The framework's own answer has no owner and stays.
  EXPECT_TRUE(s.sendLevelCompleteEvent);
}

}  // namespace
