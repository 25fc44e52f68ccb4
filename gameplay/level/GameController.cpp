/*
 * Runs a level from its objectives to its end. Start checks the scene and sets up camera and
 * music, then MainGameLoop, a coroutine, waits for the player to give each forklift a path, sends
 * them off together and judges the result. State changes go through SwitchGameState, which also
 * shows the overlays and raises the static events, so hazards can end the level at any point while
 * the coroutine is still waiting. _levelData ties each forklift to its conveyor, line drawer and
 * box colour, and its size sets how many paths must be drawn.
 */
#include "gameplay/level/GameController.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/LevelSceneCheck.h"
#include "gameplay/level/LevelServices.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/tutorial/FtuePath.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/BoxStack.h"
#include "gameplay/warehouse/Conveyor.h"
#include "shell/fidelity/SSAO_GI_VIBRANCE.h"
#include "shell/scenes/DefaultSceneLoader.h"

using GameDefines::GlobalDefines;
using EGameState = GameController::EGameState;

ENGINE_REGISTER_ENUM(GameController::EGameState, {{"NULL", 0},
                                                  {"SHOW_OBJECTIVES", 1},
                                                  {"RUNNING", 2},
                                                  {"DRAW_PATH", 3},
                                                  {"MOVE_FORKLIFTS", 4},
                                                  {"OFF_LOAD", 5},
                                                  {"LEVEL_COMPLETE", 6},
                                                  {"GAME_OVER", 7}});
ENGINE_REGISTER_ENUM(GameController::EFailReason, {{"NOT_REACHED_CONVEYOR", 0}, {"NOT_ENOUGH_BOXES", 1}});

ENGINE_REGISTER_TYPE(GameController) {
  t.Field("_levelData", &GameController::_levelData);
  t.Field("_boxRejectPoints", &GameController::_boxRejectPoints);
  t.Field("_ftuePath", &GameController::_ftuePath);
}

namespace {
// Shared by successive controllers, so a listener can subscribe before a level's controller exists
// and stays subscribed after it is gone, until it leaves or the static reset replaces the events.
struct StaticEvents {
  engine::Event<> drawPath, moveForkLift, levelComplete, gameOver;
  engine::Event<EGameState, EGameState> stateChanged;
  engine::Event<const std::string&, const std::vector<std::string>&> refused;
};
// Built on first use, so that subscribers do not depend on the order in which statics are
// initialised.
StaticEvents& Events() {
  static StaticEvents events;
  return events;
}
}  // namespace

ENGINE_STATIC_RESET("GameController.Events", [] { Events() = StaticEvents{}; });

engine::Event<>& GameController::_OnDrawPath() { return Events().drawPath; }
engine::Event<>& GameController::_OnMoveForkLift() { return Events().moveForkLift; }
engine::Event<>& GameController::_OnLevelComplete() { return Events().levelComplete; }
engine::Event<>& GameController::_OnGameOver() { return Events().gameOver; }
engine::Event<EGameState, EGameState>& GameController::_OnGameStateChanged() { return Events().stateChanged; }
engine::Event<const std::string&, const std::vector<std::string>&>& GameController::_OnLevelRefused() {
  return Events().refused;
}

const char* GameController::StateName(EGameState state) {
  // Indexed by the state's number, so the order has to match the values registered above.
  static const char* const NAMES[] = {"NULL",           "SHOW_OBJECTIVES", "RUNNING",  "DRAW_PATH",
                                      "MOVE_FORKLIFTS", "OFF_LOAD",        "LEVEL_COMPLETE", "GAME_OVER"};
  const int i = static_cast<int>(state);
  return i >= 0 && i < 8 ? NAMES[i] : "UNKNOWN";
}

// A level's controller ends with its scene, so that the next level's one
// can register.
GameController::GameController() {
  _dontDestroyOnLoad = false;
  _allowBeingDestroyed = true;
}

void GameController::OnSingletonAwake() {}

ForkLift* GameController::_pSelectedForkLift() const { return _selectedForkLift.Get(); }

FtuePath* GameController::_pFtuePath() const { return _ftuePath.Get(); }

// Scene-wide look-ups wait for the first frame: the level's roots wake one
// at a time, so at creation later ones are not yet active.
void GameController::Start() {
  // A duplicate controller stops here, before it can start a second game loop.
  if (!IsRegisteredInstance()) return;
  // Has to come before the set-up below, so that a refused level starts neither its music nor its
  // loop.
  if (Refuse()) return;
  _boxStacks.clear();
  for (BoxStack* stack : engine::FindObjectsOfType<BoxStack>()) _boxStacks.emplace_back(stack);
  _virtualCamera = engine::FindObjectOfType<engine::FollowCamera>();
  _camera = engine::Camera::main();
  if (engine::Camera* camera = _camera.Get())
    if (!camera->gameObject()->GetComponent<VeltoEngine::SSAO_GI_VIBRANCE>())
      camera->gameObject()->AddComponent<VeltoEngine::SSAO_GI_VIBRANCE>();
  if (GameSound::_pExists()) {
    if (engine::Camera* camera = _camera.Get()) GameSound::SetListenerFollow(camera->transform());
    GameSound::PlayMusic(GlobalDefines::AUDIOGROUP_MUSIC_MAIN_THEME, 0.0f);
  }
  if (engine::FollowCamera* follow = _virtualCamera.Get()) {
    std::vector<engine::FollowTarget> targets;
    for (ForkLift* forkLift : engine::FindObjectsOfType<ForkLift>())
      targets.push_back({engine::Ref<engine::Transform>(forkLift->transform()), 1.0f, 1.0f});
    for (Conveyor* conveyor : engine::FindObjectsOfType<Conveyor>())
      targets.push_back({engine::Ref<engine::Transform>(conveyor->transform()), 5.0f, 4.0f});
    follow->SetTargets(std::move(targets));
  }
  StartRoutine(MainGameLoop());
}

// A scene without what the level needs is refused, naming the file and
// each missing thing; the level does not start.
bool GameController::Refuse() {
  engine::Scene* scene = gameObject()->scene();
  const std::string sceneName = scene ? scene->name() : std::string();
  _refusals = LevelSceneCheck::Check(*this);
  if (_refusals.empty()) return false;
  _isRefused = true;
  // The file's path makes the error easier to trace; if it cannot be found, the scene's name
  // stands in.
  const auto path = engine::Content::FilePath("scenes", sceneName, ".scene.json");
  const std::string file = path ? path->string() : sceneName;
  for (const std::string& reason : _refusals)
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Start: level scene " + file + " refused: " + reason);
  _OnLevelRefused().Raise(file, _refusals);
  const LevelServices& services = LevelServices::Get();
  // The way out is tried in order: the service if one is set, then the front end scene if the
  // build has it, and otherwise just an error.
  if (services.leaveRefusedLevel) {
    services.leaveRefusedLevel();
  } else if (DefaultSceneLoader::IsInBuildSettings(GlobalDefines::SCENE_FRONT_END)) {
    DefaultSceneLoader::LoadLevel(GlobalDefines::SCENE_FRONT_END);
  } else {
    engine::Log::Error(std::string(DEBUG_LOG_PREFIX) + "Start: no " + GlobalDefines::SCENE_FRONT_END +
                       " scene in the build to go back to");
  }
  return true;
}

// Goes through the level in order: objectives, one path per entry in _levelData, the drive, the
// unloading and the verdict. It does not stop at a game over raised elsewhere; SwitchGameState
// refuses its later changes instead.
engine::Routine GameController::MainGameLoop() {
  std::vector<engine::Ref<ForkLift>> withPaths;
  const size_t forkLiftCount = _levelData.size();
  _numForkLiftsReachedDestination = 0;

  while (!LevelServices::Get().InGameScreenShowing()) co_await engine::NextFrame{};
  // The loop then waits for StartLevel to move the state on to RUNNING.
  SwitchGameState(EGameState::SHOW_OBJECTIVES);
  while (_gameState != EGameState::RUNNING) co_await engine::NextFrame{};

  _selectedForkLift.Reset();
  for (;;) {
    if (LevelServices::Get().TutorialInputDisabled() || !engine::Input::GetMouseButtonDown(0)) {
      co_await engine::NextFrame{};
      continue;
    }
    engine::Camera* camera = _camera ? _camera.Get() : engine::Camera::main();
    engine::RaycastHit hit;
    if (!camera || !engine::Physics::Raycast(camera->ScreenPointToRay(engine::Input::mousePosition()), hit,
                                             RAYCAST_DIST, FORKLIFT_SELECT_MASK,
                                             engine::EQueryTriggerInteraction::COLLIDE)) {
      co_await engine::NextFrame{};
      continue;
    }
    ForkLift* forkLift = hit.collider ? hit.collider->gameObject()->GetComponent<ForkLift>() : nullptr;
    _selectedForkLift = forkLift;
    // A forklift with a path stays IDLE until they all set off, so its state alone would let it be
    // picked twice and counted twice. This also stops the same click from being used again when
    // there was no line to draw and the loop came round within one frame.
    const bool hasPath = std::find(withPaths.begin(), withPaths.end(), engine::Ref<ForkLift>(forkLift)) != withPaths.end();
    if (!forkLift || hasPath || forkLift->_pState() != ForkLift::EState::IDLE) {
      co_await engine::NextFrame{};
      continue;
    }
    if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GUI_POP);
    // From the second forklift on the state is already DRAW_PATH, so this call does nothing and
    // raises no event.
    SwitchGameState(EGameState::DRAW_PATH);
    forkLift->ToggleSelectionRing(true);
    LevelData* data = FindLevelData(forkLift);
    engine::Ref<LineDrawer> drawer = data ? data->_lineDrawer : engine::Ref<LineDrawer>();
    // Drawing takes many frames, in which the forklift may be destroyed. The plain pointer is not
    // used across the waits but read again from this reference afterwards.
    engine::Ref<ForkLift> picked(forkLift);
    if (drawer) {
      drawer->InitialiseLine(data->_conveyor.Get());
      while (drawer && drawer->_pIsDrawingLine()) {
        drawer->UpdateDrawing();
        co_await engine::NextFrame{};
      }
    }
    forkLift = picked.Get();
    // A forklift lost while drawing gets no place in withPaths, and the loop goes back to waiting
    // for a click.
    if (!forkLift) continue;
    forkLift->ToggleSelectionRing(false);
    forkLift->SetLineDrawer(drawer.Get());
    // Subscribed before the forklift sets off, so that its arrival is counted.
    forkLift->_OnReachedEndOfPath.Add<&GameController::OnForkLiftReachedEndOfPath>(this);
    withPaths.push_back(picked);
    // With two entries in _levelData, the first path gives 1 < 2 and the loop goes on; the second
    // gives 2 and they all leave.
    if (withPaths.size() < forkLiftCount) {
      _selectedForkLift.Reset();
      continue;
    }
    _OnMoveForkLift().Raise();
    SwitchGameState(EGameState::MOVE_FORKLIFTS);
    for (const engine::Ref<ForkLift>& f : withPaths)
      if (ForkLift* each = f.Get()) each->SwitchState(ForkLift::EState::FOLLOW_PATH);
    break;
  }

  while (_numForkLiftsReachedDestination < static_cast<int>(withPaths.size())) co_await engine::NextFrame{};
  // Checked after the last arrival, so one bad path does not cut the other forklifts' drives
  // short.
  for (const LevelData& data : _levelData) {
    if (ForkLift* f = data._forkLift.Get(); f && !f->_pHasValidEndPosition()) {
      SwitchGameState(EGameState::GAME_OVER, ELevelEndCause::INVALID_PATH);
      co_return;
    }
  }
  // Box counts are judged once no forklift holds a box any more; an earlier check could fail a
  // level that is still unloading.
  auto carrying = [this] {
    return std::any_of(_levelData.begin(), _levelData.end(), [](const LevelData& data) {
      const ForkLift* f = data._forkLift.Get();
      return f && !f->_pCollectedBoxes().empty();
    });
  };
  while (carrying()) co_await engine::NextFrame{};
  for (const LevelData& data : _levelData) {
    if (!data._hasCollectedRequiredBoxes) {
      SwitchGameState(EGameState::GAME_OVER, ELevelEndCause::TOO_FEW_BOXES);
      co_return;
    }
  }
  // A game over during this second wins, because SwitchGameState then refuses the completion.
  co_await engine::Seconds{1.0};
  SwitchGameState(EGameState::LEVEL_COMPLETE);
}

// The new state is stored before any event is raised, so listeners can read it from the
// controller. _OnGameStateChanged comes before the event for the particular ending, and `cause`
// matters for GAME_OVER alone.
void GameController::SwitchGameState(EGameState state, ELevelEndCause cause) {
  if (state == _gameState) return;
  // GAME_OVER ends the level for good, and so does a shown completion; a
  // completion blocked by a wrong box can still fail.
  if (_gameState == EGameState::GAME_OVER) return;
  if (_gameState == EGameState::LEVEL_COMPLETE && (_isLevelCompleteShown || state != EGameState::GAME_OVER)) return;
  _previousState = _gameState;
  _gameState = state;
  LevelServices& services = LevelServices::Get();
  if (state == EGameState::GAME_OVER) {
    // Stored before the overlay is shown, so the overlay can already read why the level ended.
    _gameOverCause = cause;
    if (services.showGameOverOverlay) services.showGameOverOverlay();
    if (GameSound::_pExists()) {
      GameSound::FadeOutMusic(0.5f);
      GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GUI_GAMEOVER, nullptr, 2.0f);
    }
    _OnGameStateChanged().Raise(_previousState, state);
    _OnGameOver().Raise();
    return;
  }
  if (state == EGameState::LEVEL_COMPLETE) {
    // With a wrong box on the conveyor the state changes, but there is no overlay and no
    // _OnLevelComplete. _isLevelCompleteShown stays false, which is what still allows a change to
    // GAME_OVER.
    if (_previousState == EGameState::GAME_OVER || _isInValidBoxOnConveyor) {
      _OnGameStateChanged().Raise(_previousState, state);
      return;
    }
    _isLevelCompleteShown = true;
    if (services.showLevelCompleteOverlay) services.showLevelCompleteOverlay();
    if (GameSound::_pExists()) {
      GameSound::FadeOutMusic(0.5f);
      GameSound::PlayOneShotSFX(GlobalDefines::AUDIOGROUP_GUI_LEVEL_COMPLETE);
    }
    // The index counts from 0, the event from 1: index 0 is sent as level 1.
    if (services.sendLevelCompleteEvent) services.sendLevelCompleteEvent(services.CurrentLevelIndex() + 1);
    _OnGameStateChanged().Raise(_previousState, state);
    _OnLevelComplete().Raise();
    return;
  }
  if (state == EGameState::SHOW_OBJECTIVES && services.showLevelObjectives) services.showLevelObjectives(_levelData);
  _OnGameStateChanged().Raise(_previousState, state);
}

void GameController::StartLevel() {
  // Called in any other state this does nothing, so a repeated call cannot pull a level back to
  // RUNNING from DRAW_PATH.
  if (_gameState == EGameState::SHOW_OBJECTIVES) SwitchGameState(EGameState::RUNNING);
}

void GameController::OnForkLiftReachedEndOfPath(ForkLift* forkLift) {
  // Unsubscribing at the first arrival keeps a forklift from being counted twice.
  forkLift->_OnReachedEndOfPath.Remove<&GameController::OnForkLiftReachedEndOfPath>(this);
  // Counted even when the path ends in the wrong place: the main loop waits for this number and
  // would otherwise not get as far as failing the level.
  _numForkLiftsReachedDestination += 1;
  if (!forkLift->_pHasValidEndPosition()) return;
  if (LevelData* data = FindLevelData(forkLift)) forkLift->UnLoad(data->_conveyor.Get());
}

// The result points into _levelData, so it holds only as long as that vector is not resized.
LevelData* GameController::FindLevelData(const ForkLift* forkLift) {
  for (LevelData& data : _levelData)
    if (data._forkLift.Get() == forkLift) return &data;
  return nullptr;
}

const LevelData* GameController::FindLevelData(const ForkLift* forkLift) const {
  for (const LevelData& data : _levelData)
    if (data._forkLift.Get() == forkLift) return &data;
  return nullptr;
}

bool GameController::IsValidBox(const ForkLift* forkLift, const Box* box) const {
  const LevelData* data = FindLevelData(forkLift);
  // A forklift without an entry, or a null box, is simply not valid.
  return data && box && data->_boxColour == box->_pColour();
}

void GameController::AddCollectedBox(const Box* box) {
  if (!box) return;
  for (LevelData& data : _levelData) {
    // Matched by colour, not by the forklift that brought the box; a colour without an entry is
    // not counted.
    if (data._boxColour == box->_pColour()) {
      data.AddCollectedBox();
      return;
    }
  }
}

// The world origin is returned when there are no reject points or the chosen one is gone.
engine::Vector3 GameController::GetRandomBoxRejectPosition() const {
  if (_boxRejectPoints.empty()) return {0, 0, 0};
  const int index = engine::Random::Range(0, static_cast<int>(_boxRejectPoints.size()));
  engine::Transform* point = _boxRejectPoints[static_cast<size_t>(index)].Get();
  return point ? point->position() : engine::Vector3(0, 0, 0);
}

void GameController::DoCameraShake() {
  engine::FollowCamera* follow = _virtualCamera.Get();
  if (!follow) return;
  // CameraShakeRoutine takes off 2 a second, so a single shake dies away in about 2.5 s.
  follow->amplitudeGain = 5.0f;
  StartRoutine(CameraShakeRoutine());
}

engine::Routine GameController::CameraShakeRoutine() {
  for (;;) {
    engine::FollowCamera* follow = _virtualCamera.Get();
    if (!follow) co_return;
    // Written as a negation so that NaN ends the shake too; the gain is then set to exactly 0, as
    // the last step may have gone below it.
    if (!(follow->amplitudeGain > 0)) {
      follow->amplitudeGain = 0.0f;
      co_return;
    }
    follow->amplitudeGain -= 2.0f * engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
}

// There is nothing to load, so initialisation is finished as soon as it starts.
void GameController::OnStartInitialising() { _initialisationState = InitialisationState::FINISHED; }
InitialisationState GameController::OnUpdateInitialising() { return _initialisationState; }
