#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/LevelRunner.h"
#include "runner/LevelRatingSpread.h"

// Rates a level for a person's hand: plays its reference solution and a
// seeded spread of hand-like variants of it (LevelRatingSpread) through the
// level runner, notes each one's outcome, path score and the boxes its
// paths marked, and suggests the level's good and bad path scores so that
// a careful path earns three stars, an ordinary hand-drawn one at least
// two and a clear detour one or two.
class LevelRating {
 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelRating] ";
  static constexpr uint32_t DEFAULT_SEED = 28;
  // Head room over the spread's scores, so that a hand a little less
  // steady than the spread's keeps its stars.
  static constexpr float MARGIN = 1.05f;

  struct Result {
    std::string variant;
    LevelRatingSpread::EHand hand = LevelRatingSpread::EHand::CAREFUL;
    LevelRunner::Outcome outcome;
    // The average path score when the forklifts set off; empty when they never did.
    std::optional<float> score;
    // Every path ended on its own forklift's conveyor.
    bool validPaths = false;
    // The boxes marked when the forklifts set off, per stack and colour.
    std::string marks;
    bool sameMarksAsReference = false;

    // The level ended in a crash or a hazard (the forklifts did not all reach their conveyors).
    bool Crashed() const;
    // The forklifts reach their conveyors along paths that end there and
    // cross the stacks the reference crosses: such a run must complete.
    bool ReachesLikeTheReference() const { return validPaths && sameMarksAsReference && !Crashed(); }
    bool Completed() const { return outcome.state == "LEVEL_COMPLETE"; }
  };

  struct Thresholds {
    float good = 0;
    float bad = 0;
    // Empty, or why the spread could not be fitted as asked.
    std::string note;
  };

  // Plays one run on a fresh engine (a runner process's, a test's).
  using PlayOne = std::function<bool(const LevelRunner::Options&, LevelRunner::Outcome&, std::string&)>;

  // Plays the reference `solution` of 1-based `level` and then the spread;
  // variant files are written into `workFolder`. False with `error` when
  // the file or a run is refused.
  static bool Rate(int level, const std::filesystem::path& solution, const LevelRatingSpread::Size& size, uint32_t seed,
                   const std::filesystem::path& workFolder, const PlayOne& play, std::vector<Result>& results,
                   std::string& error);

  // Good and bad path scores fitted to the results that completed and
  // reached their conveyors like the reference.
  static Thresholds Suggest(const std::vector<Result>& results);
  // Stars a score earns with `thresholds`.
  static int StarsFor(float score, const Thresholds& thresholds);

  // "variant: {...}" for one result, with the stars `thresholds` would give.
  static std::string ResultLine(int level, const Result& result, const Thresholds& thresholds);

  // The application's entry: --rate-level N|all [--seed S] [--solution FILE]
  // [--spread small|full]. Prints every variant and, per level, the
  // suggested row of the rating table ("row: {...}"); exit 0, or 2 when a
  // level or its file is refused.
  static int Main(int argc, char** argv);
};
