// The prototype fork controls driven by the simulated page keys, and the
// reset key reloading the active scene.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/SimulatedInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/prototype/ForkController.h"
#include "gameplay/prototype/Reset.h"

namespace {

using engine::EKeyCode;
using engine::GameObject;
using engine::Vector3;

// Both tests build their objects in code and step frames by hand, so the expected heights follow
// from speed multiplied by stepped time.
class PrototypeControlsTest : public engine::testing::EngineTest {
 protected:
  ForkController* MakeFork() {
    GameObject* go = GameObject::Create("Truck");
    // The truck stays inactive until its transforms and limits are set, so the controller is not
    // running while fork and mast are still unassigned.
    go->SetActive(false);
    auto* controls = go->AddComponent<ForkController>();
    GameObject* fork = GameObject::Create("Fork");
    GameObject* mast = GameObject::Create("Mast");
    fork->transform()->SetLocalPosition(Vector3{0, 0, 0});
    mast->transform()->SetLocalPosition(Vector3{0, 0, 0});
    controls->fork = fork->transform();
    controls->mast = mast->transform();
    controls->speedTranslate = 1;
    controls->minY = Vector3{0, 0, 0};
    // The fork's top at 2 lies above the mast's top at 1, which leaves a stretch from 1 to 2 where
    // both move.
    controls->maxY = Vector3{0, 2, 0};
    controls->minYmast = Vector3{0, 0, 0};
    controls->maxYmast = Vector3{0, 1, 0};
    go->SetActive(true);
    return controls;
  }
};

TEST_F(PrototypeControlsTest, PageUpRaisesTheForkToItsTopAndTheMastRidesOnlyAboveItsOwnTop) {
  auto input = engine::SimulatedInput::Install();
  ForkController* controls = MakeFork();
  input->KeyDown(EKeyCode::PAGE_UP);
  // At speed 1 this puts the fork near 1.5, about 0.5 into the shared stretch, hence the mast's
  // lower bound of 0.3.
  StepSeconds(1.5);
  // Below the mast's top the mast stays; between the two tops it moves along.
  EXPECT_NEAR(controls->fork->localPosition().y, 1.5f, 0.05f);
  EXPECT_GT(controls->mast->localPosition().y, 0.3f);
  EXPECT_LE(controls->mast->localPosition().y, 1.0f);
  // Unclamped, 3.5 seconds of travel would reach 3.5, so an exact 2 shows the limit holding.
  StepSeconds(2.0);
  EXPECT_FLOAT_EQ(controls->fork->localPosition().y, 2.0f);  // never past the top
  EXPECT_FALSE(controls->mastMoveTrue);                        // at the top itself: strictly between only
  EXPECT_TRUE(log().Contains("[ForkController] True"));

  input->KeyUp(EKeyCode::PAGE_UP).NextFrame().KeyDown(EKeyCode::PAGE_DOWN);
  // Three seconds is longer than the 2 units down need, so this checks the lower stop as well.
  StepSeconds(3.0);
  EXPECT_FLOAT_EQ(controls->fork->localPosition().y, 0.0f);
}

TEST_F(PrototypeControlsTest, RReloadsTheActiveScene) {
  engine::SceneManager::SetBuildScenes({"Yard"});
  // The builder makes a new Marker for each load of the scene.
  engine::SceneManager::SetSceneBuilder([](engine::Scene& scene, const std::string&) {
    GameObject::Create("Marker", &scene);
    return true;
  });
  ASSERT_NE(engine::SceneManager::LoadScene("Yard"), nullptr);
  GameObject* go = GameObject::Create("Reset");
  go->AddComponent<Reset>();
  // The reference follows this one object, which tells it apart from a reloaded Marker of the same
  // name.
  engine::Ref<GameObject> marker = GameObject::Find("Marker");
  ASSERT_TRUE(marker);
  auto input = engine::SimulatedInput::Install();
  input->KeyPress(EKeyCode::R);
  StepFrames(3);
  EXPECT_FALSE(marker);  // the old scene's objects are gone
  EXPECT_NE(GameObject::Find("Marker"), nullptr);
}

}  // namespace
