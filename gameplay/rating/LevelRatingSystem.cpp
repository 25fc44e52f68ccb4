/*
 * Answers threshold lookups from a list that LoadLevelData can replace with the asset's entries.
 * The lookups check the index first, so a level outside the list gives 0 and not a bad read.
 */
#include "gameplay/rating/LevelRatingSystem.h"

#include <string>

#include "engine/core/Log.h"

ENGINE_REGISTER_STRUCT(LevelRatingSystem::LevelData) {
  t.Field("_badScore", &LevelRatingSystem::LevelData::_badScore);
  t.Field("_goodScore", &LevelRatingSystem::LevelData::_goodScore);
}

ENGINE_REGISTER_TYPE(LevelRatingSystem) {
  t.Field("_levelRatingRangesData", &LevelRatingSystem::_levelRatingRangesData);
  t.Field("_levelRatingsFile", &LevelRatingSystem::_levelRatingsFile);
}

float LevelRatingSystem::GetGoodScoreForLevel(int level) const {
  return HasLevel(level) ? _levelRatingRangesData[static_cast<size_t>(level)]._goodScore : 0.0f;
}

float LevelRatingSystem::GetBadScoreForLevel(int level) const {
  return HasLevel(level) ? _levelRatingRangesData[static_cast<size_t>(level)]._badScore : 0.0f;
}

void LevelRatingSystem::LoadLevelData() {
  const LevelRatingData* asset = _levelRatingsFile.Get();
  // A missing or empty asset leaves the present list untouched.
  if (!asset || asset->_levels.empty()) return;
  // Clearing first makes a repeated load harmless: Setup and Start both come here, and a second
  // call would otherwise append every level again.
  _levelRatingRangesData.clear();
  for (const LevelRatingData::LevelRangeData& range : asset->_levels)
    _levelRatingRangesData.push_back({range._badScore, range._goodScore});
  engine::Log::Info(std::string(DEBUG_LOG_PREFIX) + "LoadLevelData: " + std::to_string(_levelRatingRangesData.size()) +
                    " levels from " + asset->GetName());
}
