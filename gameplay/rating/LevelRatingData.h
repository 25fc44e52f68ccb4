#pragma once

#include <vector>

#include "engine/content/ScriptableObject.h"

// The star thresholds of every level as a data asset, one entry per level in
// level order (element 0 is the first level). Lower path scores are better.
class LevelRatingData final : public engine::ScriptableObject {
  ENGINE_TYPE(LevelRatingData, engine::ScriptableObject)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelRatingData] ";

  struct LevelRangeData {
    ENGINE_STRUCT(LevelRangeData)
   public:
    float _badScore = 0.0f;
    float _goodScore = 0.0f;
  };

  // Set in the asset file.
  std::vector<LevelRangeData> _levels;
};
