// The star rating operations of the level sequencer.
#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/rating/LevelRatingSystem.h"
#include "gameplay/rating/StarRating.h"
#include "gameplay/screens/ScreenOverlayLevelComplete.h"
#include "shell/screens/FadeInUpandOut.h"

namespace {
std::string Prefix() { return LevelController::DEBUG_LOG_PREFIX; }
}  // namespace

// Without a rating system both thresholds read as 0, so callers can go on calculating without a
// null check of their own.
float LevelController::GoodScore() const {
  const LevelRatingSystem* rating = _ratingSystem.Get();
  return rating ? rating->GetGoodScoreForLevel(_currentLevelIndex) : 0.0f;
}

float LevelController::BadScore() const {
  const LevelRatingSystem* rating = _ratingSystem.Get();
  return rating ? rating->GetBadScoreForLevel(_currentLevelIndex) : 0.0f;
}

// Runs when the forklifts are sent off and stores the two values the later handlers build on: the
// average path score, which CalcRatingFrac rates, and the total path length, which
// ReduceScoreRating divides by.
void LevelController::CalcLevelScoreRating() {
  _currentAveragePathScore = 0.0f;
  // Starts at 1, as `remaining` does in ReduceScoreRating, so unchanged paths give equal totals
  // there and a level with no points still has a nonzero divisor.
  _currentTotalPathLength = 1;
  const float good = GoodScore();
  const float bad = BadScore();
  for (const engine::Ref<LineDrawer>& ref : _levelLinePaths) {
    const LineDrawer* drawer = ref.Get();
    if (!drawer) continue;
    const int count = drawer->GetPathLength();
    _currentAveragePathScore += drawer->GetPathScore();
    _currentTotalPathLength += count;
    // An empty path divides by 1 in the log line below; the score is not affected.
    const float perPoint = count > 0 ? static_cast<float>(count) : 1.0f;
    engine::Log::Info(Prefix() + " line:" + drawer->gameObject()->GetName() + " " + std::to_string(count) +
                      " :: g " + std::to_string(good / perPoint) + " :: b " + std::to_string(bad / perPoint));
  }
  // No drawers (a level without paths): an average of 0 rather than 0/0.
  const size_t entries = _levelLinePaths.size();
  if (entries > 0) _currentAveragePathScore /= static_cast<float>(entries);
  engine::Log::Info(Prefix() + " CalcLevelScoreRating " + std::to_string(_currentAveragePathScore) +
                    " paths:" + std::to_string(entries) + " ratio:" +
                    std::to_string((good + bad) * 0.5f / static_cast<float>(_currentTotalPathLength)));
}

// Both error branches only log. The calculation carries on with whatever GoodScore and BadScore
// return, so a star count is still stored and shown.
void LevelController::CalcRatingFrac() {
  const LevelRatingSystem* rating = _ratingSystem.Get();
  if (!rating) {
    engine::Log::Error(Prefix() + "CalcRatingFrac: no rating system; level " +
                       std::to_string(_currentLevelIndex + 1) + " earns 3 stars");
  } else if (!rating->HasLevel(_currentLevelIndex)) {
    engine::Log::Error(Prefix() + "CalcRatingFrac: the rating table has " +
                       std::to_string(rating->_levelRatingRangesData.size()) + " levels, none for level " +
                       std::to_string(_currentLevelIndex + 1) + "; it earns 3 stars");
  }
  const float good = GoodScore();
  const float bad = BadScore();
  // The average goes in as input and also by address, so this call may rewrite the stored score
  // that a later call starts from.
  _lastRatingFrac = StarRating::RatingFraction(_currentAveragePathScore, good, bad, &_currentAveragePathScore);
  _lastNumStars = StarRating::StarsFor(_lastRatingFrac);
  if (ScreenOverlayLevelComplete* overlay = ScreenOverlayLevelComplete::_pInstance())
    overlay->SetNumStars(_lastNumStars);
  else
    engine::Log::Warning(Prefix() + "CalcRatingFrac: no level-complete overlay to show the stars");
  engine::Log::Info(Prefix() + "_lastRatingFrac " + std::to_string(_lastRatingFrac) + " _currentLevelIndex:" +
                    std::to_string(_currentLevelIndex) + " good:" + std::to_string(good) + " bad:" +
                    std::to_string(bad));
}

// Must run after CalcLevelScoreRating has stored the total. With 40 points at send-off the divisor
// is 41: 25 points left give 26 / 41 = 0 and wipe the score, while all 40 give 41 / 41 = 1 and
// keep it.
void LevelController::ReduceScoreRating() {
  int remaining = 1;
  for (const engine::Ref<LineDrawer>& ref : _levelLinePaths)
    if (const LineDrawer* drawer = ref.Get()) remaining += drawer->GetPathLength();
  // Integer division: the score survives only when no point was passed.
  const int factor = _currentTotalPathLength != 0 ? remaining / _currentTotalPathLength : 0;
  _currentAveragePathScore *= static_cast<float>(factor);
  // Rates the scaled score through the same route as a completed level, so game over also updates
  // the stored stars and the overlay.
  CalcRatingFrac();
}

// Works on local totals, leaving the stored average and length untouched while paths are still
// being drawn.
void LevelController::ShowPositiveFeedbackIfDeserved() {
  int points = 1;
  float last = 0.0f;
  for (const engine::Ref<LineDrawer>& ref : _levelLinePaths) {
    const LineDrawer* drawer = ref.Get();
    if (!drawer) continue;
    // Overwritten on each pass, so it ends as the score of the last live drawer in the list, with
    // negatives raised to 0; the points, by contrast, add up over all live drawers.
    last = std::max(0.0f, drawer->GetPathScore());
    points += drawer->GetPathLength();
  }
  const float good = GoodScore();
  const float bad = BadScore();
  // Weighted towards the bad threshold and used only in the log: good 10 and bad 5 give 3.82 +
  // 3.09 = 6.91.
  const float skill = good * 0.382f + bad * 0.618f;
  const float current =
      StarRating::PraiseMeasure(points, static_cast<int>(_levelLinePaths.size()), last, good, bad);
  engine::Log::Info(Prefix() + " levelAverageSkill:" + std::to_string(skill) + " current:" + std::to_string(current));
  const float c = current / StarRating::PRAISE_SCALE;
  const std::string fields = std::to_string(_currentLevelIndex + 1) + "]avgBias:" +
                             std::to_string((c + StarRating::PRAISE_THRESHOLD) * 0.5f) + " thresh:" +
                             std::to_string(StarRating::PRAISE_THRESHOLD) + " lowerDiff:" + std::to_string(1.0f - c);
  if (!StarRating::PraiseDeserved(current)) {
    engine::Log::Info(Prefix() + "### NO FEEDBACK ### [" + fields);
    return;
  }
  engine::Log::Info(Prefix() + "[" + fields);
  const float now = static_cast<float>(engine::Time::time());
  // A praise that comes too soon returns before the time is stored, so it does not lengthen the
  // wait. The stored time begins at 0, which also holds back praise until the clock has passed one
  // interval.
  if (now - _lastAttemptAtPostiveFeedback_Time <= StarRating::PRAISE_INTERVAL_SECONDS) return;
  if (FadeInUpandOut* symbol = _feedbackSymbol.Get()) symbol->Reset();
  _lastAttemptAtPostiveFeedback_Time = now;
}
