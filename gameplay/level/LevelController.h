#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/SceneManager.h"
#include "foundation/singletons/VeltoMonoSingleton.h"

class FadeInUpandOut;
class LevelRatingSystem;
class LineDrawer;

// Decides which level is played and moves the player between the title
// scene and the level scenes. It keeps the 0-based level index (saved under
// "LEVEL_INDEX" in the global save-data group), shows the loading screen
// before every scene load, and lives from the title scene on for the whole
// run. A level scene that is refused or fails to load sends the player back
// to the title with a logged error, so a broken level never leaves the
// loading screen up.
class LevelController final : public VeltoMonoSingleton<LevelController> {
  ENGINE_TYPE(LevelController, VeltoMonoSingleton<LevelController>)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelController] ";
  using DCallback = std::function<void()>;

  int _pCurrentLevelIndex() const { return _currentLevelIndex; }
  const std::vector<engine::Ref<LineDrawer>>& _pLevelLinePaths() const { return _levelLinePaths; }

  // The level scene for the current index, or the title after the last level.
  void LoadLevel();
  void LoadHome();
  void IncrementLevelIndex();
  // Stores the index and saves the global group at once, so a completed
  // level outlives a crash before the next app close.
  void Save();
  // The pickup pause in seconds for the current level.
  float GetMultiplerForCurrentLevel() const;
  void ShowLoadingScreen(DCallback onComplete);
  // The scene-loaded handler: records the path drawers of the loaded scenes.
  void FindLinePaths(engine::Scene* scene, engine::LoadSceneMode mode);

  // Star rating, run on the game controller's events: the path scores when
  // the forklifts are sent off, the stars on completion (handed to the
  // level-complete overlay), the reduced score on game over; the praise
  // check while a path is drawn.
  void CalcLevelScoreRating();
  void CalcRatingFrac();
  void ReduceScoreRating();
  void ShowPositiveFeedbackIfDeserved();
  float _pCurrentAveragePathScore() const { return _currentAveragePathScore; }
  float _pLastRatingFrac() const { return _lastRatingFrac; }
  // The stars of the last rated level (1..3), 0 before any rating.
  int _pLastNumStars() const { return _lastNumStars; }

  // Editor-set.
  engine::Ref<LevelRatingSystem> _ratingSystem;
  engine::Ref<FadeInUpandOut> _feedbackSymbol;
  // Pickup pause per 1-based level number (element 0 unused).
  std::vector<float> _levelPickupCooldownMultiplier;

 protected:
  void OnSingletonAwake() override;
  void OnSingletonDestroy() override;

 private:
  // Loads a scene behind the loading screen; a failure leaves for the title.
  void LoadSceneBehindLoadingScreen(const std::string& sceneName);
  void OnSceneLoadEnded(const std::string& sceneName);
  void LeaveRefusedLevel();
  void InstallLevelServices();

  float GoodScore() const;
  float BadScore() const;

  int32_t _currentLevelIndex = 0;
  std::vector<engine::Ref<LineDrawer>> _levelLinePaths;
  float _currentAveragePathScore = 0.0f;
  int32_t _currentTotalPathLength = 0;
  float _lastRatingFrac = 0.0f;
  float _lastAttemptAtPostiveFeedback_Time = 0.0f;
  int _lastNumStars = 0;
};
