/*
 * Turns the text of a solution file into a Solution, or into no value and an error message. Load
 * bounds the size of the file and passes its bytes to Parse, which bounds the nesting, builds the
 * JSON tree and then checks the root keys, the expected outcome, the paths and the taps, stopping
 * at the first fault. The helpers set the error before they return false, so Parse can return at
 * once. Names are checked here for form alone; whether a level has such a forklift is decided
 * later against the running level.
 */
#include "runner/Solution.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/content/JsonExcerpt.h"
#include "gameplay/level/GameController.h"

namespace {
// A solution is a few levels deep; anything much deeper is not one.
constexpr int MAX_NESTING = 8;

// The two game states are spelt by GameController::StateName, so the accepted text follows the
// game's own. The match is exact, including case.
bool IsEndState(const std::string& state) {
  return state == GameController::StateName(GameController::EGameState::LEVEL_COMPLETE) ||
         state == GameController::StateName(GameController::EGameState::GAME_OVER) || state == Solution::TIMEOUT_STATE;
}

// "BOUNDS, FORKLIFT_CRASH, ...": every cause a solution may expect.
std::string CauseList() {
  std::string list;
  for (ELevelEndCause cause : NamedLevelEndCauses())
    list += (list.empty() ? "" : ", ") + std::string(LevelEndCauseText(cause));
  return list;
}

// The deepest nesting of arrays and objects in JSON text, found by a scan
// that skips strings, so that a deeply nested file is refused before a
// tree is built for it.
int TextNesting(const std::string& text) {
  // Brackets are counted without matching their kinds, as malformed text is left to the parser. A
  // full solution reaches 5: the root object, the paths array, one entry, its points array and one
  // [x, z] pair, which leaves room under MAX_NESTING.
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets later in it are not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

// The type is tested first because get<double> throws on a value that is not a number. Whole
// numbers pass too.
bool FiniteNumber(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// False with `error` naming the first key of `object` outside `known`.
bool OnlyKnownKeys(const nlohmann::json& object, const std::string& where, std::initializer_list<const char*> known,
                   std::string& error) {
  // Expects an object. An empty `where` stands for the root, whose message carries no prefix.
  for (const auto& item : object.items()) {
    bool found = false;
    for (const char* key : known) found = found || item.key() == key;
    if (found) continue;
    std::string list;
    for (const char* key : known) list += std::string(list.empty() ? "" : ", ") + key;
    error = (where.empty() ? std::string() : where + ": ") + "unknown key " + engine::JsonExcerpt(nlohmann::json(item.key())) +
            " (known: " + list + ")";
    return false;
  }
  return true;
}

// The optional delay of `entry`: a number from 0 to 3600 seconds.
bool ReadSeconds(const nlohmann::json& entry, const std::string& where, double& out, std::string& error) {
  const auto after = entry.find("after_seconds");
  // A missing delay leaves `out` as the caller had it, which is the 0 that Path and Tap start
  // with. An explicit null is refused, since it is not a number.
  if (after == entry.end()) return true;
  if (!FiniteNumber(*after) || after->get<double>() < 0 || after->get<double>() > 3600) {
    error = where + ".after_seconds must be a number from 0 to 3600";
    return false;
  }
  out = after->get<double>();
  return true;
}

// Runs before the other checks of an entry because it also proves that the entry is an object,
// which OnlyKnownKeys relies on. The key is tested with contains before it is indexed, as indexing
// a const JSON object with a missing key is undefined.
bool ReadForkLift(const nlohmann::json& entry, const std::string& where, std::string& out, std::string& error) {
  if (!entry.is_object() || !entry.contains("forklift") || !entry["forklift"].is_string() ||
      entry["forklift"].get_ref<const std::string&>().empty()) {
    error = where + " needs a \"forklift\" name";
    return false;
  }
  out = entry["forklift"].get<std::string>();
  return true;
}
}  // namespace

// "expect" and "paths" are required, "tutorial" and "taps" are not. {"expect": {"state":
// "TIMEOUT"}, "paths": []} is accepted and gives no paths, no taps and tutorial false.
std::optional<Solution> Solution::Parse(const std::string& text, std::string& error) {
  if (TextNesting(text) > MAX_NESTING) {
    error = "values are nested more than " + std::to_string(MAX_NESTING) + " levels deep";
    return std::nullopt;
  }
  nlohmann::json root;
  // The base exception type covers both broken syntax and a number too large for a double, such as
  // 1e999. A key given twice raises nothing: the last value wins.
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    error = std::string("not valid JSON (") + e.what() + ")";
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "the top level must be an object";
    return std::nullopt;
  }
  if (!OnlyKnownKeys(root, "", {"expect", "tutorial", "paths", "taps"}, error)) return std::nullopt;
  Solution solution;
  const auto expect = root.find("expect");
  if (expect == root.end() || !expect->is_object() || !expect->contains("state") || !(*expect)["state"].is_string()) {
    error = "\"expect\" must be an object with a \"state\"";
    return std::nullopt;
  }
  if (!OnlyKnownKeys(*expect, "expect", {"state", "stars", "cause"}, error)) return std::nullopt;
  solution.expect.state = (*expect)["state"].get<std::string>();
  if (!IsEndState(solution.expect.state)) {
    error = "\"expect.state\" must be LEVEL_COMPLETE, GAME_OVER or TIMEOUT, not " +
            engine::JsonExcerpt((*expect)["state"]);
    return std::nullopt;
  }
  // A null counts as absent and leaves the optional empty. 2.0 is refused because JSON stores it
  // as a floating-point number. The range is checked on 64 bits before narrowing to int; otherwise
  // 4294967297 could wrap to 1 and pass.
  if (auto stars = expect->find("stars"); stars != expect->end() && !stars->is_null()) {
    if (!stars->is_number_integer() || stars->get<int64_t>() < 1 || stars->get<int64_t>() > 3) {
      error = "\"expect.stars\" must be 1, 2 or 3";
      return std::nullopt;
    }
    solution.expect.stars = static_cast<int>(stars->get<int64_t>());
  }
  if (auto cause = expect->find("cause"); cause != expect->end() && !cause->is_null()) {
    // The string test comes first because get_ref throws on another type. A value of the wrong
    // type and an unknown name both end as an empty `named` and share one message.
    const std::optional<ELevelEndCause> named =
        cause->is_string() ? LevelEndCauseFromText(cause->get_ref<const std::string&>()) : std::nullopt;
    if (!named) {
      error = "\"expect.cause\" must be one of " + CauseList() + ", not " + engine::JsonExcerpt(*cause);
      return std::nullopt;
    }
    solution.expect.cause = named;
  }
  if (auto tutorial = root.find("tutorial"); tutorial != root.end()) {
    if (!tutorial->is_boolean()) {
      error = "\"tutorial\" must be true or false";
      return std::nullopt;
    }
    solution.tutorial = tutorial->get<bool>();
  }
  // The array must be there but may be empty: a level can be played without drawing a path.
  const auto paths = root.find("paths");
  if (paths == root.end() || !paths->is_array()) {
    error = "\"paths\" must be an array";
    return std::nullopt;
  }
  for (size_t i = 0; i < paths->size(); ++i) {
    const nlohmann::json& entry = (*paths)[i];
    const std::string where = "paths[" + std::to_string(i) + "]";
    Path path;
    if (!ReadForkLift(entry, where, path.forkLift, error)) return std::nullopt;
    if (!OnlyKnownKeys(entry, where, {"forklift", "after_seconds", "points"}, error)) return std::nullopt;
    if (!ReadSeconds(entry, where, path.afterSeconds, error)) return std::nullopt;
    const auto points = entry.find("points");
    // At least one point is required because the path player presses at the first one and Resample
    // reads it unconditionally.
    if (points == entry.end() || !points->is_array() || points->empty()) {
      error = where + ".points must be a non-empty array of [x, z] pairs";
      return std::nullopt;
    }
    // The finite test precedes the range test, and 10000 itself is allowed. The second number is
    // the ground's z but is stored in the vector's y: [3, -7] becomes x = 3, y = -7.
    for (const nlohmann::json& p : *points) {
      if (!p.is_array() || p.size() != 2 || !FiniteNumber(p[0]) || !FiniteNumber(p[1]) ||
          std::fabs(p[0].get<double>()) > 1e4 || std::fabs(p[1].get<double>()) > 1e4) {
        error = where + ".points must hold [x, z] pairs of numbers within 10000 units";
        return std::nullopt;
      }
      path.points.emplace_back(p[0].get<float>(), p[1].get<float>());
    }
    // File order is kept, since a path's delay counts from the end of the one before it.
    solution.paths.push_back(std::move(path));
  }
  if (auto taps = root.find("taps"); taps != root.end()) {
    if (!taps->is_array()) {
      error = "\"taps\" must be an array";
      return std::nullopt;
    }
    // Tap entries go through the same helpers as paths, in the same order, but their file order
    // does not matter: TapPlayer sorts them by delay.
    for (size_t i = 0; i < taps->size(); ++i) {
      const nlohmann::json& entry = (*taps)[i];
      const std::string where = "taps[" + std::to_string(i) + "]";
      Tap tap;
      if (!ReadForkLift(entry, where, tap.forkLift, error)) return std::nullopt;
      if (!OnlyKnownKeys(entry, where, {"forklift", "after_seconds", "count"}, error)) return std::nullopt;
      if (!ReadSeconds(entry, where, tap.afterSeconds, error)) return std::nullopt;
      // Without a count the tap keeps its default of one press. As with the stars, the range is
      // checked before the value is narrowed.
      if (auto count = entry.find("count"); count != entry.end()) {
        if (!count->is_number_integer() || count->get<int64_t>() < 1 || count->get<int64_t>() > MAX_TAP_COUNT) {
          error = where + ".count must be a whole number from 1 to " + std::to_string(MAX_TAP_COUNT);
          return std::nullopt;
        }
        tap.count = static_cast<int>(count->get<int64_t>());
      }
      solution.taps.push_back(std::move(tap));
    }
  }
  return solution;
}

// The messages made here start with a verb, so they read on from a file name put before them;
// those from Parse are passed on unchanged.
std::optional<Solution> Solution::Load(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // The error_code overloads do not throw. A missing file gives false here and goes on to the open
  // below, which reports it. Folders are caught early because some platforms open one as a stream
  // and fail only on reading.
  if (std::filesystem::is_directory(file, ec)) {
    error = "is a folder, not a file";
    return std::nullopt;
  }
  // On failure file_size returns the largest uintmax_t, so `ec` must be tested before the size is
  // compared. A path without a known size is still tried, under the limit on the read below.
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (!ec && size > MAX_FILE_BYTES) {
    error = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(MAX_FILE_BYTES) +
            " a solution may hold";
    return std::nullopt;
  }
  // Binary mode keeps line ends untranslated, so the characters counted are the bytes of the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  // Read at most one byte past the limit: a file that grows while it is read
  // (or a device that never ends) is refused as well.
  std::string text(static_cast<size_t>(MAX_FILE_BYTES) + 1, '\0');
  // A file shorter than the buffer ends the read early, and gcount tells how much arrived: 120
  // bytes leave a text of 120. An empty file gives an empty text, which Parse refuses as invalid
  // JSON.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > MAX_FILE_BYTES) {
    error = "holds more than the " + std::to_string(MAX_FILE_BYTES) + " bytes a solution may hold";
    return std::nullopt;
  }
  return Parse(text, error);
}
