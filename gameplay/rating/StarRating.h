#pragma once

#include <span>

#include "engine/math/Math.h"

// The arithmetic of the star rating, in single precision. Lower path scores
// are better; each level has a good and a bad threshold.
namespace StarRating {

// A drawn path's score: the root of the summed squares of each point's
// angle (degrees) between its offset from the first point and world +X.
// It depends on the path's direction and length, so thresholds are set per
// level. No points, or a point on the first, count 0.
float PathScore(std::span<const engine::Vector3> points);

// 1 at or below good, 0 at or above bad, linear between; a threshold gap
// below 1 counts as 1. `clampedAverage` receives the average clamped to the
// thresholds.
float RatingFraction(float average, float good, float bad, float* clampedAverage = nullptr);
// ceil(3 f) raised or lowered into 1..3; a NaN fraction gives 3.
int StarsFor(float fraction);

// The praise measure while drawing: `points` is 1 plus every drawer's
// rendered point count, `lastScore` the last existing drawer's path score.
// Zero entries or points give 0 (no praise).
float PraiseMeasure(int points, int entries, float lastScore, float good, float bad);
// Whether a praise measure deserves praise.
bool PraiseDeserved(float measure);

constexpr float PRAISE_SCALE = 12.273715f;
constexpr float PRAISE_THRESHOLD = 1.07f;
constexpr float PRAISE_UPPER_BIAS = 1.2082f;
constexpr float PRAISE_INTERVAL_SECONDS = 1.0f;

}  // namespace StarRating
