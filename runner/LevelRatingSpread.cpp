#include "runner/LevelRatingSpread.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace LevelRatingSpread {

namespace {

constexpr float PI = 3.14159265358979f;
// A drift stops growing here: a hand corrects a line that runs visibly off.
constexpr float SLOPE_MAX_OFFSET = 1.5f;
// A detour's points, its distance from the stacks it passes, and the share
// of its stretch over which it leaves the line and comes back.
constexpr float DETOUR_STEP = 0.5f;
constexpr float DETOUR_CLEARANCE = 1.5f;
constexpr float DETOUR_SHORTEST = 3.0f;
constexpr float DETOUR_RAMP = 0.25f;

// Uniform in [a, b) from the generator's raw output, the same on every
// standard library (the library's distributions are not).
float Uniform(std::mt19937& random, float a, float b) {
  return a + (b - a) * static_cast<float>(static_cast<double>(random()) / 4294967296.0);
}

engine::Vector2 InDisc(std::mt19937& random, float radius) {
  const float r = radius * std::sqrt(Uniform(random, 0, 1));
  const float a = Uniform(random, 0, 2 * PI);
  return {r * std::cos(a), r * std::sin(a)};
}

// FNV-1a of the kind's name: the same on every standard library.
uint32_t KindHash(const char* kind) {
  uint32_t hash = 2166136261u;
  for (const char* c = kind; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
  return hash;
}

float Length(engine::Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

engine::Vector2 LeftNormal(engine::Vector2 direction) {
  const float length = Length(direction);
  if (length <= 0) return {0, 0};
  return {-direction.y / length, direction.x / length};
}

Points Wobbled(const Points& path, std::mt19937& random, float radius) {
  Points points = Resample(path, WOBBLE_SPACING);
  for (size_t i = 1; i + 1 < points.size(); ++i) points[i] += InDisc(random, radius);
  return points;
}

Points Sloped(const Points& path, std::mt19937& random) {
  Points points = Resample(path, WOBBLE_SPACING);
  const float sign = Uniform(random, 0, 1) < 0.5f ? -1.0f : 1.0f;
  const float slope = std::tan(Uniform(random, SLOPE_MIN_DEGREES, SLOPE_MAX_DEGREES) * PI / 180.0f) * sign;
  float travelled = 0;
  Points out{points.front()};
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    travelled += Length(points[i] - points[i - 1]);
    const float offset = std::clamp(slope * travelled, -SLOPE_MAX_OFFSET, SLOPE_MAX_OFFSET);
    out.push_back(points[i] + LeftNormal(points[i] - points[i - 1]) * offset);
  }
  if (points.size() > 1) out.push_back(points.back());
  return out;
}

// A wide bump sideways in the first stretch of the path that passes no
// marked stack, so that the detour still marks what the reference marks.
Points WithDetour(const Points& path, const Points& stacks, std::mt19937& random) {
  const float side = Uniform(random, 0, 1) < 0.5f ? -1.0f : 1.0f;
  const Points samples = Resample(path, DETOUR_STEP);
  if (samples.size() < 3) return {};
  std::vector<float> along{0};
  for (size_t i = 1; i < samples.size(); ++i) along.push_back(along.back() + Length(samples[i] - samples[i - 1]));
  std::vector<float> stops{0, along.back()};
  for (const engine::Vector2& stack : stacks) {
    size_t nearest = 0;
    for (size_t i = 1; i < samples.size(); ++i)
      if (Length(samples[i] - stack) < Length(samples[nearest] - stack)) nearest = i;
    stops.push_back(along[nearest]);
  }
  std::sort(stops.begin(), stops.end());
  // The first stretch with room for it: near the start, where a detour
  // turns the path furthest from its first direction.
  float from = 0, to = 0;
  for (size_t i = 1; i < stops.size() && to - from < DETOUR_SHORTEST; ++i) {
    from = stops[i - 1] + DETOUR_CLEARANCE;
    to = stops[i] - DETOUR_CLEARANCE;
  }
  if (to - from < DETOUR_SHORTEST) return {};  // no room: no detour
  Points out;
  for (size_t i = 0; i < samples.size(); ++i) {
    engine::Vector2 p = samples[i];
    if (along[i] > from && along[i] < to) {
      const float t = (along[i] - from) / (to - from);
      const float rise = std::min({1.0f, t / DETOUR_RAMP, (1 - t) / DETOUR_RAMP});
      const engine::Vector2 direction = samples[std::min(i + 1, samples.size() - 1)] - samples[i - 1];
      p += LeftNormal(direction) * (DETOUR_WIDTH * side * rise);
    }
    out.push_back(p);
  }
  return out;
}

Points Through(const Points& path, const Points& via) {
  Points points{path.front()};
  points.insert(points.end(), via.begin(), via.end());
  if (path.size() > 1) points.push_back(path.back());
  return points;
}

const Points& Lookup(const std::map<std::string, Points>& table, const std::string& name) {
  static const Points none;
  const auto it = table.find(name);
  return it == table.end() ? none : it->second;
}

}  // namespace

const char* HandName(EHand hand) {
  switch (hand) {
    case EHand::CAREFUL:
      return "careful";
    case EHand::ORDINARY:
      return "ordinary";
    case EHand::DETOUR:
      return "detour";
  }
  return "?";
}

Points Resample(const Points& points, float step) {
  if (points.empty()) return points;
  Points out{points.front()};
  for (size_t i = 1; i < points.size(); ++i) {
    const engine::Vector2 a = points[i - 1];
    const engine::Vector2 b = points[i];
    const int steps = std::max(1, static_cast<int>(std::ceil(Length(b - a) / step - 1e-4f)));
    for (int s = 1; s <= steps; ++s) out.push_back(a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)));
  }
  return out;
}

std::vector<Variant> Make(const std::vector<Points>& reference, const std::vector<std::string>& forkLifts,
                          const Geometry& geometry, const Size& size, uint32_t seed) {
  std::vector<Variant> spread{{"reference", EHand::CAREFUL, reference}};
  // Each kind draws from its own generator, seeded by the kind and the
  // variant's number, so that adding variants of one kind changes no other.
  auto add = [&](const char* kind, int count, EHand hand, auto&& makePath) {
    for (int k = 0; k < count; ++k) {
      std::mt19937 random(seed * 1000003u + KindHash(kind) * 131u + static_cast<uint32_t>(k));
      Variant variant{std::string(kind) + "#" + std::to_string(k + 1), hand, {}};
      bool made = true;
      for (size_t p = 0; p < reference.size(); ++p) {
        const std::string& forkLift = p < forkLifts.size() ? forkLifts[p] : std::string();
        variant.paths.push_back(reference[p].empty() ? reference[p] : makePath(reference[p], forkLift, random));
        // A kind that cannot be drawn on this path (no room for a detour) is left out.
        made = made && (reference[p].empty() || !variant.paths.back().empty());
      }
      if (made) spread.push_back(std::move(variant));
    }
  };
  add("jitter-0.3", size.jitterSmall, EHand::CAREFUL,
      [](const Points& path, const std::string&, std::mt19937& random) { return Wobbled(path, random, JITTER_SMALL); });
  add("jitter-0.6", size.jitterLarge, EHand::ORDINARY,
      [](const Points& path, const std::string&, std::mt19937& random) { return Wobbled(path, random, JITTER_LARGE); });
  add("slope", size.slope, EHand::ORDINARY,
      [](const Points& path, const std::string&, std::mt19937& random) { return Sloped(path, random); });
  add("press", size.press, EHand::ORDINARY, [&](const Points& path, const std::string& forkLift, std::mt19937& random) {
    const Points& presses = Lookup(geometry.pressPoints, forkLift);
    Points points = path;
    if (!presses.empty()) {
      const auto pick = static_cast<size_t>(Uniform(random, 0, static_cast<float>(presses.size())));
      points.front() = presses[std::min(pick, presses.size() - 1)];
    }
    return points;
  });
  add("direct", size.direct, EHand::ORDINARY, [&](const Points& path, const std::string& forkLift, std::mt19937&) {
    return Through(path, Lookup(geometry.markedStacks, forkLift));
  });
  add("straight", size.straight, EHand::ORDINARY,
      [](const Points& path, const std::string&, std::mt19937&) { return Through(path, {}); });
  add("detour", size.detour, EHand::DETOUR, [&](const Points& path, const std::string& forkLift, std::mt19937& random) {
    return WithDetour(path, Lookup(geometry.markedStacks, forkLift), random);
  });
  return spread;
}

}  // namespace LevelRatingSpread
