#pragma once

// Shared set-up for the tests that look at the objects of one shipped level
// scene: the scene loaded on the simulated clock and one frame stepped, and
// its objects found by name.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/level/GameController.h"

namespace levelscene {

class LevelSceneTest : public engine::testing::EngineTest {
 protected:
  GameController& Load(const char* level) {
    clock().Advance(10);  // real time well past every cooldown's start
    engine::SceneManager::LoadScene(level);
    StepFrame();
    EXPECT_TRUE(GameController::_pExists());
    return *GameController::_pInstance();
  }
  template <typename T>
  static T* Named(const std::string& name) {
    for (T* t : engine::FindObjectsOfType<T>())
      if (t->GetName() == name) return t;
    return nullptr;
  }
};

}  // namespace levelscene
