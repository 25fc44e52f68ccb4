#include "gameplay/rating/StarRating.h"

#include <algorithm>
#include <cmath>

namespace StarRating {

float RatingFraction(float average, float good, float bad, float* clampedAverage) {
  // Clamp as min-then-max so that thresholds in the wrong order still give a value.
  float s = std::max(good, std::min(average, bad));
  if (std::isnan(s)) s = good;
  if (clampedAverage) *clampedAverage = s;
  return 1.0f - std::min(1.0f, (s - good) / std::max(1.0f, bad - good));
}

int StarsFor(float fraction) {
  if (std::isnan(fraction)) return 3;
  return static_cast<int>(std::clamp(std::ceil(fraction * 3.0f), 1.0f, 3.0f));
}

float PraiseMeasure(int points, int entries, float lastScore, float good, float bad) {
  if (entries <= 0 || points <= 0) return 0.0f;
  const float avg = static_cast<float>(points) / static_cast<float>(entries);
  const float t = std::clamp(avg / 65.0f, 0.0f, 1.0f);
  const float skill = good * 0.382f + bad * 0.618f;
  return (1.0f - t) * (std::max(0.0f, lastScore) / avg) + t * t * (skill / avg);
}

bool PraiseDeserved(float measure) {
  const float c = measure / PRAISE_SCALE;
  const float lowerDiff = 1.0f - c;
  const float bias = (c + PRAISE_THRESHOLD) * 0.5f;
  return (bias > PRAISE_THRESHOLD && bias < PRAISE_UPPER_BIAS) || (lowerDiff > 0.05f && bias > 1.0f);
}

}  // namespace StarRating
