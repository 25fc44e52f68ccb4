/*
 * Scores drawn paths, turns averages into stars and decides on praise, all as pure functions
 * without shared state. A path score feeds an average, RatingFraction places that average between
 * a level's thresholds, and StarsFor rounds the result up to whole stars.
 */
#include "gameplay/rating/StarRating.h"

#include <algorithm>
#include <cmath>

namespace StarRating {

float PathScore(std::span<const engine::Vector3> points) {
  double sum = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    // Offsets are taken from the first point, not the previous one. Points at 0 and 45 degrees
    // from +X give sqrt(0 + 45 * 45) = 45.
    const engine::Vector3 v = points[i] - points[0];
    const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    double angle = 0;
    if (length > 1e-15) angle = std::acos(std::clamp(v.x / length, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
    sum += angle * angle;
  }
  return static_cast<float>(std::sqrt(sum));
}

float RatingFraction(float average, float good, float bad, float* clampedAverage) {
  // Clamp as min-then-max so that thresholds in the wrong order still give a value.
  float s = std::max(good, std::min(average, bad));
  if (std::isnan(s)) s = good;
  if (clampedAverage) *clampedAverage = s;
  // With good 100 and bad 200, an average of 150 gives 0.5, which StarsFor turns into ceil(1.5) =
  // 2 stars.
  return 1.0f - std::min(1.0f, (s - good) / std::max(1.0f, bad - good));
}

int StarsFor(float fraction) {
  if (std::isnan(fraction)) return 3;
  return static_cast<int>(std::clamp(std::ceil(fraction * 3.0f), 1.0f, 3.0f));
}

float PraiseMeasure(int points, int entries, float lastScore, float good, float bad) {
  // Keeps the average below above zero, since it is a divisor.
  if (entries <= 0 || points <= 0) return 0.0f;
  const float avg = static_cast<float>(points) / static_cast<float>(entries);
  const float t = std::clamp(avg / 65.0f, 0.0f, 1.0f);
  const float skill = good * 0.382f + bad * 0.618f;
  // As the average point count nears 65, the weight moves from the last path's score to a blend of
  // the level's thresholds.
  return (1.0f - t) * (std::max(0.0f, lastScore) / avg) + t * t * (skill / avg);
}

bool PraiseDeserved(float measure) {
  const float c = measure / PRAISE_SCALE;
  const float lowerDiff = 1.0f - c;
  const float bias = (c + PRAISE_THRESHOLD) * 0.5f;
  // Two separate bands pass: measures of about 13.13 to 16.53 through the first test, and a narrow
  // one of about 11.41 to 11.66 through the second.
  return (bias > PRAISE_THRESHOLD && bias < PRAISE_UPPER_BIAS) || (lowerDiff > 0.05f && bias > 1.0f);
}

}  // namespace StarRating
