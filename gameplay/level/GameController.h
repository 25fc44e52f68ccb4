#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "foundation/singletons/VeltoMonoSingleton.h"
#include "foundation/startup/InitialisationTypes.h"
#include "gameplay/level/LevelData.h"
#include "gameplay/level/LevelEndCause.h"

namespace engine {
class Camera;
class FollowCamera;
}  // namespace engine

class Box;
class BoxStack;
class ForkLift;
class FtuePath;

// Runs one level: shows its objectives, waits for the start button, lets
// the player pick each forklift and draw its path, sends the forklifts off
// and judges the outcome. Every other part of the level reports a failure
// by switching the state to GAME_OVER.
class GameController final : public VeltoMonoSingleton<GameController>, public InitialisationProxyBase::ITarget {
  ENGINE_TYPE(GameController, VeltoMonoSingleton<GameController>)

 public:
  enum class EGameState {
    NULL_STATE = 0,
    SHOW_OBJECTIVES = 1,
    RUNNING = 2,
    DRAW_PATH = 3,
    MOVE_FORKLIFTS = 4,
    OFF_LOAD = 5,
    LEVEL_COMPLETE = 6,
    GAME_OVER = 7,
  };
  enum class EFailReason { NOT_REACHED_CONVEYOR = 0, NOT_ENOUGH_BOXES = 1 };

  static constexpr const char* DEBUG_LOG_PREFIX = "[GameController] ";
  // Layer mask of the forklifts, for the selection ray.
  static constexpr uint32_t FORKLIFT_SELECT_MASK = 0x200;
  static constexpr float RAYCAST_DIST = 500.0f;

  static const char* StateName(EGameState state);

  // Raised by the state machine; the rating, the in-game screen and the
  // fast-forward button listen. Never cleared by the controller.
  static engine::Event<>& _OnDrawPath();
  static engine::Event<>& _OnMoveForkLift();
  static engine::Event<>& _OnLevelComplete();
  static engine::Event<>& _OnGameOver();
  // Every state change (old, new), for tools and overlays that follow the level.
  static engine::Event<EGameState, EGameState>& _OnGameStateChanged();
  // A level scene that lacks what the controller reads: the file and each
  // missing thing. The game leaves the level (see LevelServices).
  static engine::Event<const std::string&, const std::vector<std::string>&>& _OnLevelRefused();

  GameController();

  void Start() override;

  // `cause` names what ended the level when the state is GAME_OVER; the
  // first cause of a level is kept.
  void SwitchGameState(EGameState state, ELevelEndCause cause = ELevelEndCause::UNKNOWN);
  // The in-game start button: begins play once the objectives show.
  void StartLevel();
  bool IsValidBox(const ForkLift* forkLift, const Box* box) const;
  void AddCollectedBox(const Box* box);
  engine::Vector3 GetRandomBoxRejectPosition() const;
  void DoCameraShake();

  EGameState _pGameState() const { return _gameState; }
  EGameState _pPreviousState() const { return _previousState; }
  EFailReason _pFailReason() const { return _failReason; }
  void _pIsInValidBoxOnConveyor(bool value) { _isInValidBoxOnConveyor = value; }
  bool _pIsInValidBoxOnConveyor() const { return _isInValidBoxOnConveyor; }
  const std::vector<LevelData>& _pLevelData() const { return _levelData; }
  ForkLift* _pSelectedForkLift() const;
  const std::vector<engine::Ref<BoxStack>>& _pBoxStacks() const { return _boxStacks; }
  // The first level's tutorial path; nullptr in the other levels.
  FtuePath* _pFtuePath() const;
  int _pNumForkLiftsReachedDestination() const { return _numForkLiftsReachedDestination; }
  // The scene failed its check at load: nothing of it runs.
  bool _pIsRefused() const { return _isRefused; }
  // What ended the level; meaningful once the state is GAME_OVER.
  ELevelEndCause _pGameOverCause() const { return _gameOverCause; }
  // LEVEL_COMPLETE was reached and shown (not blocked by a wrong box).
  bool _pIsLevelCompleteShown() const { return _isLevelCompleteShown; }
  const std::vector<std::string>& _pRefusals() const { return _refusals; }

  // Start-up job.
  InitialisationState _pInitialisationState() const override { return _initialisationState; }
  void _pInitialisationState(InitialisationState state) override { _initialisationState = state; }
  void OnStartInitialising() override;
  InitialisationState OnUpdateInitialising() override;

  std::vector<LevelData> _levelData;
  std::vector<engine::Ref<engine::Transform>> _boxRejectPoints;
  engine::Ref<FtuePath> _ftuePath;

 protected:
  void OnSingletonAwake() override;

 private:
  engine::Routine MainGameLoop();
  bool Refuse();
  engine::Routine CameraShakeRoutine();
  void OnForkLiftReachedEndOfPath(ForkLift* forkLift);
  LevelData* FindLevelData(const ForkLift* forkLift);
  const LevelData* FindLevelData(const ForkLift* forkLift) const;

  engine::Ref<engine::FollowCamera> _virtualCamera;
  engine::Ref<engine::Camera> _camera;
  std::vector<engine::Ref<BoxStack>> _boxStacks;
  engine::Ref<ForkLift> _selectedForkLift;
  EGameState _gameState = EGameState::NULL_STATE;
  EGameState _previousState = EGameState::NULL_STATE;
  EFailReason _failReason = EFailReason::NOT_REACHED_CONVEYOR;
  InitialisationState _initialisationState = InitialisationState::WAITING_TO_START;
  int _numForkLiftsReachedDestination = 0;
  bool _isInValidBoxOnConveyor = false;
  bool _isRefused = false;
  bool _isLevelCompleteShown = false;
  ELevelEndCause _gameOverCause = ELevelEndCause::UNKNOWN;
  std::vector<std::string> _refusals;
};
