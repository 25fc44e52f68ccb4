/*
 * Turns the JSON text of a recorded solution into a Solution, checking each value before storing
 * it. Load reads the whole file and hands its text to Parse, which goes through the expected
 * result, the tutorial flag and the paths in that order. The first problem ends the work with an
 * empty result and a message. The messages do not name the file, so a caller that wants it shown
 * must add it.
 */
#include "gameplay/runner/Solution.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {
// These names are matched exactly, including case. The error message in Parse repeats them, so a
// change here needs one there too.
const char* const STATES[] = {"LEVEL_COMPLETE", "GAME_OVER", "TIMEOUT"};
const char* const CAUSES[] = {"BOUNDS",           "FORKLIFT_CRASH", "SHELF_HEAD_ON", "SHELF_HIT_BY_BOX",
                              "EXPLOSIVE",        "INVALID_PATH",   "TOO_FEW_BOXES"};

template <size_t N>
bool OneOf(const std::string& value, const char* const (&list)[N]) {
  for (const char* item : list)
    if (value == item) return true;
  return false;
}

// Finiteness is checked first because NaN would slip through the range comparisons in Parse, which
// are all false for it.
bool FiniteNumber(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<double>()); }
}  // namespace

std::optional<Solution> Solution::Parse(const std::string& text, std::string& error) {
  // The false argument turns off exceptions, so bad text yields a discarded value.
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "the top level must be an object";
    return std::nullopt;
  }
  Solution solution;
  const auto expect = root.find("expect");
  // The order matters: a constant JSON object may be indexed only with a key that exists, so
  // contains comes first.
  if (expect == root.end() || !expect->is_object() || !expect->contains("state") || !(*expect)["state"].is_string()) {
    error = "\"expect\" must be an object with a \"state\"";
    return std::nullopt;
  }
  solution.expect.state = (*expect)["state"].get<std::string>();
  if (!OneOf(solution.expect.state, STATES)) {
    error = "\"expect.state\" must be LEVEL_COMPLETE, GAME_OVER or TIMEOUT, not " + solution.expect.state;
    return std::nullopt;
  }
  // An explicit null counts the same as leaving the field out, here and for the cause.
  if (auto stars = expect->find("stars"); stars != expect->end() && !stars->is_null()) {
    // A value written as 2.0 is rejected because it is not an integer. The range is checked before
    // narrowing to int.
    if (!stars->is_number_integer() || stars->get<int64_t>() < 1 || stars->get<int64_t>() > 3) {
      error = "\"expect.stars\" must be 1, 2 or 3";
      return std::nullopt;
    }
    solution.expect.stars = static_cast<int>(stars->get<int64_t>());
  }
  if (auto cause = expect->find("cause"); cause != expect->end() && !cause->is_null()) {
    if (!cause->is_string() || !OneOf(cause->get<std::string>(), CAUSES)) {
      error = "\"expect.cause\" must be one of BOUNDS, FORKLIFT_CRASH, SHELF_HEAD_ON, SHELF_HIT_BY_BOX, EXPLOSIVE, "
              "INVALID_PATH, TOO_FEW_BOXES";
      return std::nullopt;
    }
    solution.expect.cause = cause->get<std::string>();
  }
  // Unlike stars and cause, a null here is an error.
  if (auto tutorial = root.find("tutorial"); tutorial != root.end()) {
    if (!tutorial->is_boolean()) {
      error = "\"tutorial\" must be true or false";
      return std::nullopt;
    }
    solution.tutorial = tutorial->get<bool>();
  }
  // An empty array is accepted and gives a run without pointer input.
  const auto paths = root.find("paths");
  if (paths == root.end() || !paths->is_array()) {
    error = "\"paths\" must be an array";
    return std::nullopt;
  }
  for (size_t i = 0; i < paths->size(); ++i) {
    const nlohmann::json& entry = (*paths)[i];
    const std::string where = "paths[" + std::to_string(i) + "]";
    if (!entry.is_object() || !entry.contains("forklift") || !entry["forklift"].is_string()) {
      error = where + " needs a \"forklift\" name";
      return std::nullopt;
    }
    Path path;
    path.forkLift = entry["forklift"].get<std::string>();
    // Both limits are allowed, so 0 and 3600 pass.
    if (auto after = entry.find("after_seconds"); after != entry.end()) {
      if (!FiniteNumber(*after) || after->get<double>() < 0 || after->get<double>() > 3600) {
        error = where + ".after_seconds must be a number from 0 to 3600";
        return std::nullopt;
      }
      path.afterSeconds = after->get<double>();
    }
    const auto points = entry.find("points");
    // PathPlayer reads the first point unconditionally, so an empty list must stop here. One point
    // is enough for a press and a release.
    if (points == entry.end() || !points->is_array() || points->empty()) {
      error = where + ".points must be a non-empty array of [x, z] pairs";
      return std::nullopt;
    }
    for (const nlohmann::json& p : *points) {
      // The size is checked before either element is read. Exactly 10000 still passes.
      if (!p.is_array() || p.size() != 2 || !FiniteNumber(p[0]) || !FiniteNumber(p[1]) ||
          std::fabs(p[0].get<double>()) > 1e4 || std::fabs(p[1].get<double>()) > 1e4) {
        error = where + ".points must hold [x, z] pairs of numbers within 10000 units";
        return std::nullopt;
      }
      path.points.emplace_back(p[0].get<float>(), p[1].get<float>());
    }
    solution.paths.push_back(std::move(path));
  }
  return solution;
}

std::optional<Solution> Solution::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file leaves the text empty, and Parse then reports it as invalid JSON.
  text << in.rdbuf();
  return Parse(text.str(), error);
}
