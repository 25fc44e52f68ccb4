/*
 * Registers the threshold pair and the list of pairs under the field names that asset data uses.
 */
#include "gameplay/rating/LevelRatingData.h"

ENGINE_REGISTER_STRUCT(LevelRatingData::LevelRangeData) {
  t.Field("_badScore", &LevelRatingData::LevelRangeData::_badScore);
  t.Field("_goodScore", &LevelRatingData::LevelRangeData::_goodScore);
}

ENGINE_REGISTER_TYPE(LevelRatingData) { t.Field("_levels", &LevelRatingData::_levels); }
