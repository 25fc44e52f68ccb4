#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "gameplay/level/LevelEndCause.h"

// A recorded way of playing a level: for each forklift, the ground points
// (x, z) the finger passes through, starting on the forklift, and how long
// after the previous path (the first: after the start button) it begins;
// taps on forklifts once they have set off (a spin on oil ends after
// enough of them); and the outcome it is expected to give.
struct Solution {
  // Larger files are refused unread: the longest path the runner plays fits
  // in well under this.
  static constexpr uintmax_t MAX_FILE_BYTES = 4u << 20;
  static constexpr int MAX_TAP_COUNT = 1000;
  // The state of a run the level did not end within the runner's time
  // limit; the other states are the game's own (LEVEL_COMPLETE, GAME_OVER).
  static constexpr const char* TIMEOUT_STATE = "TIMEOUT";

  struct Path {
    std::string forkLift;
    double afterSeconds = 0;
    std::vector<engine::Vector2> points;
  };
  // `count` presses on the forklift, one every other frame, starting
  // `afterSeconds` of game time after the forklifts set off.
  struct Tap {
    std::string forkLift;
    double afterSeconds = 0;
    int count = 1;
  };
  struct Expect {
    std::string state;
    std::optional<int> stars;
    std::optional<ELevelEndCause> cause;
  };

  Expect expect;
  bool tutorial = false;
  std::vector<Path> paths;
  std::vector<Tap> taps;

  // The solution in `text`, or nothing with `error` saying what is wrong.
  // A key the format does not know is refused, so that a misspelt one is
  // not skipped silently.
  static std::optional<Solution> Parse(const std::string& text, std::string& error);
  static std::optional<Solution> Load(const std::filesystem::path& file, std::string& error);
};
