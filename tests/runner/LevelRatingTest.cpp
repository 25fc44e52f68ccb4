// Stars fair to a hand: every shipped level played with a seeded spread of
// hand-like variants of its reference solution, and the rating tool's
// spread and threshold fitting on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Paths.h"
#include "engine/testing/EngineTest.h"
#include "gameplay/GlobalDefines.h"
#include "runner/LevelRating.h"
#include "runner/LevelRatingSpread.h"

namespace {

namespace fs = std::filesystem;
using LevelRatingSpread::EHand;
using LevelRatingSpread::Points;

fs::path ReferenceOf(int level) {
  return fs::path(engine::Paths::ContentPath()) / "levels" /
         (GameDefines::GlobalDefines::LevelSceneName(level - 1) + ".solution.json");
}

std::vector<int> ShippedLevels() {
  std::vector<int> levels;
  for (int n = 1; fs::exists(ReferenceOf(n)); ++n) levels.push_back(n);
  return levels;
}

class HandDrawnLevelTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<int> {};

// Each variant that reaches its conveyor across the stacks the reference
// crosses completes the level, and the median completed variant earns two
// stars at least from the shipped table.
TEST_P(HandDrawnLevelTest, VariantsThatReachTheirConveyorsLikeTheReferenceCompleteWithTwoStarsAtTheMedian) {
  const int level = GetParam();
  // One folder per test process: another checkout's run on the same machine
  // must not overwrite the rated files.
  const fs::path work = fs::path(::testing::TempDir()) /
                        ("hand-drawn-level" + std::to_string(level) + "-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const LevelRating::PlayOne play = [this](const LevelRunner::Options& options, LevelRunner::Outcome& outcome,
                                           std::string& error) {
    TearDown();
    SetUp();
    return LevelRunner::Play(options, outcome, error);
  };
  std::vector<LevelRating::Result> results;
  std::string error;
  ASSERT_TRUE(LevelRating::Rate(level, ReferenceOf(level), LevelRatingSpread::Size{}, LevelRating::DEFAULT_SEED, work,
                                play, results, error))
      << error;
  fs::remove_all(work);
  ASSERT_GE(results.size(), 7u) << "the reference and a spread of every kind";
  ASSERT_TRUE(results.front().Completed()) << "the reference completes";

  std::vector<int> stars;
  for (const LevelRating::Result& r : results) {
    SCOPED_TRACE(r.variant);
    if (r.ReachesLikeTheReference()) {
      EXPECT_TRUE(r.Completed()) << r.outcome.ToLine() << " marks " << r.marks << " (reference " << results[0].marks
                                 << ")";
    }
    if (r.Completed() && r.outcome.stars) stars.push_back(*r.outcome.stars);
  }
  ASSERT_FALSE(stars.empty());
  std::sort(stars.begin(), stars.end());
  EXPECT_GE(stars[stars.size() / 2], 2) << "median of " << stars.size() << " completed variants";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, HandDrawnLevelTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

LevelRating::Result Played(EHand hand, float score, const char* state = "LEVEL_COMPLETE", bool sameMarks = true) {
  LevelRating::Result r;
  r.hand = hand;
  r.score = score;
  r.outcome.state = state;
  r.validPaths = true;
  r.sameMarksAsReference = sameMarks;
  return r;
}

// The fitted thresholds give three stars to every careful path, two at
// least to every ordinary one and at most two to a detour; runs that failed
// or marked other boxes are left out of the fit.
TEST(LevelRatingThresholds, FitCarefulOrdinaryAndDetourHands) {
  const struct {
    const char* name;
    std::vector<LevelRating::Result> results;
  } cases[] = {
      {"first level's spread",
       {Played(EHand::CAREFUL, 6.7f), Played(EHand::CAREFUL, 12.6f), Played(EHand::ORDINARY, 31.5f),
        Played(EHand::ORDINARY, 54.4f), Played(EHand::DETOUR, 89.8f), Played(EHand::ORDINARY, 500, "GAME_OVER"),
        Played(EHand::ORDINARY, 400, "LEVEL_COMPLETE", false)}},
      {"ordinary close to careful", {Played(EHand::CAREFUL, 100), Played(EHand::ORDINARY, 104), Played(EHand::DETOUR, 190)}},
      {"a detour just above the ordinary hand",
       {Played(EHand::CAREFUL, 30), Played(EHand::ORDINARY, 60), Played(EHand::DETOUR, 70)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelRating::Thresholds t = LevelRating::Suggest(c.results);
    EXPECT_EQ(t.note, "");
    EXPECT_LT(t.good, t.bad);
    for (const LevelRating::Result& r : c.results) {
      if (!r.Completed() || !r.sameMarksAsReference) continue;
      const int stars = LevelRating::StarsFor(*r.score, t);
      if (r.hand == EHand::CAREFUL) {
        EXPECT_EQ(stars, 3) << *r.score;
      }
      if (r.hand == EHand::ORDINARY) {
        EXPECT_GE(stars, 2) << *r.score;
      }
      if (r.hand == EHand::DETOUR) {
        EXPECT_LE(stars, 2) << *r.score;
      }
    }
  }
  // A detour that scores better than an ordinary path cannot be kept below
  // three stars: the ordinary hand keeps its two and the conflict is named.
  const LevelRating::Thresholds t = LevelRating::Suggest(
      {Played(EHand::CAREFUL, 10), Played(EHand::ORDINARY, 50), Played(EHand::DETOUR, 20)});
  EXPECT_GE(LevelRating::StarsFor(50, t), 2);
  EXPECT_NE(t.note, "");
}

// One seed gives one spread; a larger spread begins with the smaller one;
// the wobble stays within its reach and every variant keeps its path's
// first and last points (on the forklift and on the conveyor), except the
// press, which moves only the first.
TEST(LevelRatingSpreadTest, IsSeededAndKeepsThePathsEnds) {
  const std::vector<Points> reference{{{-12, -6}, {7, -6}, {7, -3.6f}}, {{-12, 5}, {7, 5}, {7, 7.4f}}};
  LevelRatingSpread::Geometry geometry;
  geometry.pressPoints["Red"] = {{-12.3f, -5.2f}};
  geometry.markedStacks["Red"] = {{-5, -4}, {1, -4}};
  const std::vector<std::string> names{"Red", "Blue"};
  const auto small = LevelRatingSpread::Make(reference, names, geometry, {}, 7);
  const auto again = LevelRatingSpread::Make(reference, names, geometry, {}, 7);
  const auto large = LevelRatingSpread::Make(reference, names, geometry, {3, 3, 2, 3, 1, 1, 2}, 7);
  const auto other = LevelRatingSpread::Make(reference, names, geometry, {}, 8);
  ASSERT_EQ(small.size(), 8u);
  EXPECT_EQ(small.front().paths, reference);
  bool differs = false;
  for (size_t i = 0; i < small.size(); ++i) {
    SCOPED_TRACE(small[i].name);
    EXPECT_EQ(small[i].paths, again[i].paths);
    const auto same = std::find_if(large.begin(), large.end(), [&](const auto& v) { return v.name == small[i].name; });
    ASSERT_NE(same, large.end());
    EXPECT_EQ(same->paths, small[i].paths);
    differs = differs || other[i].paths != small[i].paths;
    ASSERT_EQ(small[i].paths.size(), reference.size());
    for (size_t p = 0; p < reference.size(); ++p) {
      EXPECT_EQ(small[i].paths[p].back(), reference[p].back());
      if (small[i].name != "press#1" || p != 0) {
        EXPECT_EQ(small[i].paths[p].front(), reference[p].front());
      }
    }
  }
  EXPECT_TRUE(differs) << "another seed, another spread";
  const auto press = std::find_if(small.begin(), small.end(), [](const auto& v) { return v.name == "press#1"; });
  ASSERT_NE(press, small.end());
  EXPECT_EQ(press->paths[0].front(), engine::Vector2(-12.3f, -5.2f));
  const auto direct = std::find_if(small.begin(), small.end(), [](const auto& v) { return v.name == "direct#1"; });
  ASSERT_NE(direct, small.end());
  EXPECT_EQ(direct->paths[0], (Points{{-12, -6}, {-5, -4}, {1, -4}, {7, -3.6f}}));
  // The large wobble's points lie within 0.6 of the reference line (the
  // first path runs along z = -6 up to x = 7).
  const auto wobble = std::find_if(small.begin(), small.end(), [](const auto& v) { return v.name == "jitter-0.6#1"; });
  ASSERT_NE(wobble, small.end());
  for (const engine::Vector2& p : wobble->paths[0])
    if (p.x < 6.3f) {
      EXPECT_LE(std::abs(p.y + 6), 0.6f + 1e-4f) << p.x;
    }
}

}  // namespace
