/*
 * Drives the game frame by frame from outside: it runs the start-up phases, loads the first scene,
 * then moves a manual clock and the engine together. A button press is a simulated tap, sent after
 * the screens have settled. Call RunInitialisers before LoadFirstScene, as it fills the scene list
 * when that is empty.
 */
#include "runner/GameDriver.h"

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "foundation/extensions/GeometryExtensions.h"
#include "foundation/singletons/Facades.h"
#include "shell/input/BGUIInputBlocker.h"
#include "shell/screens/ScreenFacade.h"

GameDriver::GameDriver(std::shared_ptr<engine::ManualClock> clock, std::shared_ptr<engine::SimulatedInput> input)
    : _clock(std::move(clock)), _input(std::move(input)) {}

void GameDriver::RunInitialisers() {
  // A scene list that is already filled is kept, so a repeated call does not load the content
  // again.
  if (engine::SceneManager::BuildScenes().empty()) engine::Content::Initialise();
  engine::Initialisers::RunPhase(engine::InitPhase::SubsystemRegistration);
  engine::Initialisers::RunPhase(engine::InitPhase::AfterAssembliesLoaded);
  engine::Initialisers::RunPhase(engine::InitPhase::BeforeSceneLoad);
}

void GameDriver::LoadFirstScene() {
  if (!engine::SceneManager::BuildScenes().empty()) engine::SceneManager::LoadScene(0);
  engine::Initialisers::RunPhase(engine::InitPhase::AfterSceneLoad);
}

void GameDriver::StepFrame() {
  // The clock moves first, so the frame sees the new time.
  _clock->Advance(FRAME_SECONDS);
  engine::Runtime::Get().RunFrame();
  ++_frames;
}

bool GameDriver::StepUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    // Tested before each step, so a condition that already holds costs no frame.
    if (done()) return true;
    StepFrame();
  }
  return done();
}

engine::Vector2 GameDriver::ScreenCentreOf(const engine::ui::Button& button) {
  const engine::Rect rect = Extensions::GetScreenSpaceRect(button.gameObject()->GetComponent<engine::ui::RectTransform>());
  return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

bool GameDriver::ScreensSettled() {
  const ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  // Without a screen facade there is nothing to tween, which counts as settled.
  return !VeltoEngine::BGUIInputBlocker::_pIsInputBlocked() && !(facade && facade->_pIsAnyScreenTweening());
}

// As a person does, the press waits for the screens to stop animating and
// for any hold on the UI's input to lift.
bool GameDriver::Press(const engine::ui::Button* button) {
  if (!engine::IsPresent(button) || !button->isActiveAndEnabled()) return false;
  const engine::Ref<engine::ui::Button> pressed = const_cast<engine::ui::Button*>(button);
  if (!StepUntil(ScreensSettled, SCREEN_SETTLE_FRAME_LIMIT)) return false;
  // Frames have passed while waiting, and the button may have gone or been disabled.
  if (!pressed || !pressed->isActiveAndEnabled()) return false;
  _input->Tap(ScreenCentreOf(*pressed));
  StepFrame();
  StepFrame();
  return true;
}
