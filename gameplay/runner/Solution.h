#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"

// A recorded way of playing a level: for each forklift, the ground points
// (x, z) the finger passes through, starting on the forklift, and how long
// after the previous path (the first: after the start button) it begins;
// and the outcome it is expected to give.
struct Solution {
  struct Path {
    std::string forkLift;
    double afterSeconds = 0;
    std::vector<engine::Vector2> points;
  };
  struct Expect {
    std::string state;
    std::optional<int> stars;
    std::optional<std::string> cause;
  };

  Expect expect;
  bool tutorial = false;
  std::vector<Path> paths;

  // The solution in `text`, or nothing with `error` saying what is wrong.
  static std::optional<Solution> Parse(const std::string& text, std::string& error);
  static std::optional<Solution> Load(const std::filesystem::path& file, std::string& error);
};
