#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Math.h"

// Hand-like ways of drawing a level's reference paths, made from the
// reference itself: a person's finger wobbles, drifts, presses a forklift
// anywhere on its top, cuts straight across and sometimes goes round. Each
// variant is a full set of paths (x, z ground points, one list per path of
// the solution, in its order), seeded so that one seed always gives the
// same spread. The star thresholds are set from how such paths score.
namespace LevelRatingSpread {

using Points = std::vector<engine::Vector2>;

// What a careful hand must keep at three stars, what an ordinary hand must
// keep at two at least, and what a clear detour must not earn three for.
enum class EHand { CAREFUL, ORDINARY, DETOUR };
const char* HandName(EHand hand);

struct Variant {
  std::string name;
  EHand hand = EHand::CAREFUL;
  std::vector<Points> paths;
};

// Where the level lets a finger go, read from the level while the
// reference plays: per forklift, the ground points under presses spread
// over its top (the drawer starts a path on the ground under the finger,
// not on the forklift's centre), and the centres of the stacks its
// reference path marked, in marking order.
struct Geometry {
  std::map<std::string, Points> pressPoints;
  std::map<std::string, Points> markedStacks;
};

// How many variants of each kind (the first of every kind is the same for
// every count, so a small spread is the start of a larger one).
struct Size {
  int jitterSmall = 1;  // inner points moved by up to 0.3 units
  int jitterLarge = 1;  // by up to 0.6 units
  int slope = 1;        // a drift of a few degrees off the drawn line
  int press = 1;        // the path starts where a press on the forklift's top lands
  int direct = 1;       // straight from the start across the marked stacks to the end
  int straight = 1;     // one straight line from the start to the end
  int detour = 1;       // a wide bump off the first stretch that passes no marked stack
};

constexpr float JITTER_SMALL = 0.3f;
constexpr float JITTER_LARGE = 0.6f;
// Spacing of the points a wobble or a drift moves: a hand's wobble is
// slower than the drawer's one-unit step.
constexpr float WOBBLE_SPACING = 2.0f;
constexpr float SLOPE_MIN_DEGREES = 2.0f;
constexpr float SLOPE_MAX_DEGREES = 4.0f;
constexpr float DETOUR_WIDTH = 3.0f;

// `forkLifts` names each path's forklift, in the solution's order. The
// reference itself comes first, as a careful hand.
std::vector<Variant> Make(const std::vector<Points>& reference, const std::vector<std::string>& forkLifts,
                          const Geometry& geometry, const Size& size, uint32_t seed);

// Points every `step` units along the polyline, keeping its first and last point.
Points Resample(const Points& points, float step);

}  // namespace LevelRatingSpread
