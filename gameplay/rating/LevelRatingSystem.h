#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "gameplay/rating/LevelRatingData.h"

// The star thresholds in use, one per level in level order. At its first
// frame it takes them from its asset when the asset has any; otherwise the
// list set in the scene stays in use.
class LevelRatingSystem final : public engine::Behaviour {
  ENGINE_TYPE(LevelRatingSystem, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelRatingSystem] ";

  struct LevelData {
    ENGINE_STRUCT(LevelData)
   public:
    float _badScore = 0.0f;
    float _goodScore = 0.0f;
  };

  // The thresholds of the 0-based level; 0 for a level the list does not
  // hold (such a level earns three stars).
  float GetGoodScoreForLevel(int level) const;
  float GetBadScoreForLevel(int level) const;
  bool HasLevel(int level) const { return level >= 0 && level < static_cast<int>(_levelRatingRangesData.size()); }
  void LoadLevelData();
  void Setup() { LoadLevelData(); }

  // Set in the scene.
  std::vector<LevelData> _levelRatingRangesData;
  engine::Ref<LevelRatingData> _levelRatingsFile;

 protected:
  void Start() override { LoadLevelData(); }
};
