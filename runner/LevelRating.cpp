/*
 * Plays one level several times with varied hand-drawn paths and suggests the score limits for its
 * stars. The reference solution runs first: while it plays, a watcher collects where the forklifts
 * can be pressed and which stacks the drawing marks. The spread of variants is built from that
 * geometry, and each is written to a temporary solution file and played in turn. Lower scores are
 * better, so the limits come from the highest scores of the careful and ordinary hands and the
 * lowest of the detours. The command line entry does this for each requested level and prints one
 * line per run and one row per level.
 */
#include "runner/LevelRating.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "gameplay/GlobalDefines.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/path/LineDrawer.h"
#include "gameplay/rating/StarRating.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/BoxStack.h"
#include "runner/RunnerProcess.h"

namespace {

using LevelRatingSpread::EHand;
using LevelRatingSpread::Points;
using EGameState = GameController::EGameState;

// Presses spread over a forklift's top, this many along each side.
constexpr int PRESS_GRID = 4;
// ... kept clear of the top's edges by this share of its size.
constexpr float PRESS_INSET = 0.1f;

// The ground point under a press on `top` (world), when that press picks `forkLift`.
std::optional<engine::Vector2> GroundUnderPress(engine::Camera& camera, const engine::Vector3& top,
                                                const ForkLift& forkLift) {
  // Going to the screen and back gives the ray that a real press at that pixel would send.
  const engine::Ray ray = camera.ScreenPointToRay(camera.WorldToScreenPoint(top));
  engine::RaycastHit hit;
  // The first thing hit must belong to this very forklift, so a spot hidden behind another
  // selectable object gives no point.
  if (!engine::Physics::Raycast(ray, hit, GameController::RAYCAST_DIST, GameController::FORKLIFT_SELECT_MASK,
                                engine::EQueryTriggerInteraction::COLLIDE) ||
      !hit.collider || hit.collider->gameObject()->GetComponent<ForkLift>() != &forkLift)
    return std::nullopt;
  // A level or rising ray never meets the ground, and a direction of zero would divide by zero
  // below.
  if (!(ray.direction.y < 0)) return std::nullopt;
  // The ground is the plane at height zero. From a height of 10 with a downward direction of 0.5,
  // the distance along the ray is 20.
  const engine::Vector3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
  return engine::Vector2(ground.x, ground.z);
}

// The ground points under presses spread over the top of the forklift's box collider.
Points PressPoints(engine::Camera& camera, const ForkLift& forkLift) {
  Points points;
  const auto* box = forkLift.gameObject()->GetComponent<engine::BoxCollider>();
  // Without a box collider there is no top to press, and the forklift gets an empty list.
  if (!box) return points;
  const engine::Vector3 size = box->size();
  const engine::Vector3 centre = box->center();
  for (int i = 0; i < PRESS_GRID; ++i) {
    for (int j = 0; j < PRESS_GRID; ++j) {
      // Takes the middle of each grid cell, from -0.375 to 0.375 for four cells. After the inset
      // the outermost presses lie at 0.3375 of the size from the centre.
      const float u = (static_cast<float>(i) + 0.5f) / PRESS_GRID - 0.5f;
      const float v = (static_cast<float>(j) + 0.5f) / PRESS_GRID - 0.5f;
      const engine::Vector3 local = centre + engine::Vector3(u * size.x * (1 - PRESS_INSET), size.y * 0.5f,
                                                             v * size.z * (1 - PRESS_INSET));
      if (auto ground = GroundUnderPress(camera, forkLift.transform()->TransformPoint(local), forkLift))
        points.push_back(*ground);
    }
  }
  return points;
}

// What one run shows of the level while it plays: the geometry for the
// spread (the reference run), the marks and the score when the forklifts set off.
class RunWatch {
 public:
  // A null geometry means that only score, paths and marks are wanted, as for every run after the
  // reference.
  explicit RunWatch(LevelRatingSpread::Geometry* geometry) : _geometry(geometry) {}

  // Called once per frame. Presses are taken once, marks are followed while paths are being drawn,
  // and the first frame in the moving state takes the final reading, after which nothing more is
  // recorded.
  void OnFrame(int gameState) {
    if (!GameController::_pExists()) return;
    GameController& controller = *GameController::_pInstance();
    if (_geometry && !_pressesTaken) TakePresses(controller);
    if (_setOff) return;
    if (gameState == static_cast<int>(EGameState::MOVE_FORKLIFTS)) {
      SetOff(controller);
      return;
    }
    if (_geometry) FollowMarks(controller);
  }

  std::optional<float> score;
  bool validPaths = false;
  std::string marks;

 private:
  void TakePresses(const GameController& controller) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // Set only once a camera exists, so a frame without one simply tries again later.
    _pressesTaken = true;
    for (const LevelData& data : controller._pLevelData())
      if (const ForkLift* forkLift = data._forkLift.Get())
        _geometry->pressPoints[forkLift->GetName()] = PressPoints(*camera, *forkLift);
  }

  // Stacks in the order the drawing marks them, for the forklift being drawn.
  void FollowMarks(const GameController& controller) {
    const ForkLift* selected = controller._pSelectedForkLift();
    for (BoxStack* stack : engine::FindObjectsOfType<BoxStack>()) {
      const size_t marked = stack->_pBoxesMarkedForPickup().size();
      // Remembers the last count for each stack name. A rise from 0 to 2 within one frame adds the
      // stack once; if the count falls back to 0 and rises again, the stack is added again.
      size_t& seen = _markedSeen[stack->GetName()];
      if (marked > seen && selected) {
        const engine::Vector3 p = stack->transform()->position();
        _geometry->markedStacks[selected->GetName()].emplace_back(p.x, p.z);
      }
      // Updated even with no forklift selected, so such a rise is not credited to the next
      // forklift.
      seen = marked;
    }
  }

  void SetOff(const GameController& controller) {
    // Set first, so the score and the marks are read once, at the moment the forklifts leave.
    _setOff = true;
    // Without a level controller the score stays empty, and Suggest passes over the run.
    if (LevelController::_pExists()) score = LevelController::_pInstance()->_pCurrentAveragePathScore();
    validPaths = true;
    for (const LevelData& data : controller._pLevelData()) {
      const LineDrawer* drawer = data._lineDrawer.Get();
      // One forklift with no line drawer or no valid end makes the whole run invalid.
      validPaths = validPaths && drawer && drawer->_pHasValidEndPosition();
    }
    std::vector<std::string> entries;
    for (BoxStack* stack : engine::FindObjectsOfType<BoxStack>())
      for (const engine::Ref<Box>& box : stack->_pBoxesMarkedForPickup())
        if (box) entries.push_back(stack->GetName() + ":" + std::to_string(static_cast<int>(box->_pColour())));
    // The search order of the stacks may differ between runs; sorting makes equal sets of marked
    // boxes give equal text, such as "A:1 A:2 B:0".
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) marks += (marks.empty() ? "" : " ") + entry;
  }

  LevelRatingSpread::Geometry* _geometry;
  bool _pressesTaken = false;
  bool _setOff = false;
  std::map<std::string, size_t> _markedSeen;
};

// The solution file with its paths' points replaced; every other key stays.
bool WriteVariant(const nlohmann::json& reference, const std::vector<Points>& paths, const std::filesystem::path& file,
                  std::string& error) {
  nlohmann::json variant = reference;
  for (size_t p = 0; p < paths.size(); ++p) {
    nlohmann::json points = nlohmann::json::array();
    for (const engine::Vector2& point : paths[p]) points.push_back({point.x, point.y});
    // Paths are matched by position, so they must come in the same order as in the reference file.
    variant["paths"][p]["points"] = points;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << variant.dump(1) << "\n";
  // A file that could not be opened also ends up here, as the stream stays in its failed state.
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// One decimal, rounded up (a threshold must not fall below the score it covers).
float RoundUp(float value) { return std::ceil(value * 10.0f - 1e-3f) / 10.0f; }

// Level numbers start at 1, while the scene names are looked up from 0.
std::filesystem::path ReferenceFile(int level) {
  return std::filesystem::path(engine::Paths::ContentPath()) / "levels" /
         (GameDefines::GlobalDefines::LevelSceneName(level - 1) + ".solution.json");
}

}  // namespace

bool LevelRating::Result::Crashed() const { return outcome.cause && IsCrash(*outcome.cause); }

// Returns false with a reason as soon as the solution cannot be read or a run cannot be played. A
// run that is played but not completed is still a result. The results begin with the reference,
// followed by the variants in spread order.
bool LevelRating::Rate(int level, const std::filesystem::path& solution, const LevelRatingSpread::Size& size,
                       uint32_t seed, const std::filesystem::path& workFolder, const PlayOne& play,
                       std::vector<Result>& results, std::string& error) {
  std::string parseError;
  const std::optional<Solution> reference = Solution::Load(solution, parseError);
  if (!reference) {
    error = "solution " + solution.string() + ": " + parseError;
    return false;
  }
  std::ifstream in(solution, std::ios::binary);
  // The file is read a second time as plain JSON so that keys the solution type does not hold also
  // reach the variants. Parsing reports bad text through a discarded value instead of an
  // exception.
  const nlohmann::json referenceJson = nlohmann::json::parse(in, nullptr, false);
  if (referenceJson.is_discarded()) {
    error = "solution " + solution.string() + ": not valid JSON";
    return false;
  }
  std::vector<Points> referencePaths;
  std::vector<std::string> forkLifts;
  for (const Solution::Path& path : reference->paths) {
    referencePaths.push_back(path.points);
    forkLifts.push_back(path.forkLift);
  }

  // Plays one set of paths and appends its result. Every variant of a level overwrites the same
  // file, so the runs must follow one another.
  auto playOne = [&](const std::string& name, EHand hand, const std::vector<Points>& paths,
                     LevelRatingSpread::Geometry* geometry) {
    const std::filesystem::path file = workFolder / ("rating-level" + std::to_string(level) + ".json");
    if (!WriteVariant(referenceJson, paths, file, error)) return false;
    RunWatch watch(geometry);
    LevelRunner::Options options;
    options.level = level;
    options.solution = file;
    // The callback refers to the local watcher and must not be called after this function returns.
    options.onFrame = [&watch](int gameState, double) { watch.OnFrame(gameState); };
    Result result;
    result.variant = name;
    result.hand = hand;
    if (!play(options, result.outcome, error)) {
      error = name + ": " + error;
      return false;
    }
    result.score = watch.score;
    result.validPaths = watch.validPaths;
    result.marks = watch.marks;
    // The first run is the reference itself.
    result.sameMarksAsReference = results.empty() || results.front().marks == result.marks;
    results.push_back(std::move(result));
    return true;
  };

  results.clear();
  LevelRatingSpread::Geometry geometry;
  // This run has to come first: it fills the geometry that the spread is made from, and its marks
  // are the ones later runs are compared with.
  if (!playOne("reference", EHand::CAREFUL, referencePaths, &geometry)) return false;
  const std::vector<LevelRatingSpread::Variant> spread =
      LevelRatingSpread::Make(referencePaths, forkLifts, geometry, size, seed);
  // Starts at 1 because the first entry stands for the reference, which has just been played.
  for (size_t i = 1; i < spread.size(); ++i)
    if (!playOne(spread[i].name, spread[i].hand, spread[i].paths, nullptr)) return false;
  return true;
}

// Turns the scores into two limits: up to the good one a path keeps full rating, and towards the
// bad one the rating falls. Runs count only if they completed, reached the same goal as the
// reference and have a score.
LevelRating::Thresholds LevelRating::Suggest(const std::vector<Result>& results) {
  std::optional<float> careful, ordinary, detour;
  for (const Result& r : results) {
    if (!r.Completed() || !r.ReachesLikeTheReference() || !r.score) continue;
    const float s = *r.score;
    // The highest score is the worst. For careful and ordinary hands the worst run sets the limit,
    // for detours the best one, so the limits hold for every run of that kind.
    if (r.hand == EHand::CAREFUL) careful = std::max(careful.value_or(s), s);
    if (r.hand == EHand::ORDINARY) ordinary = std::max(ordinary.value_or(s), s);
    if (r.hand == EHand::DETOUR) detour = std::min(detour.value_or(s), s);
  }
  Thresholds t;
  // Nothing can be anchored without a careful score, so the thresholds keep their defaults and the
  // note says why.
  if (!careful) {
    t.note = "no careful path completed";
    return t;
  }
  // Three stars up to the careful hand's worst score (f = 1 up to good).
  t.good = RoundUp(std::max(*careful * MARGIN, *careful + 0.5f));
  // Two stars while f > 1/3: the ordinary hand's worst score must lie
  // below good + 2/3 (bad - good), so bad is at least `least`.
  const float least = ordinary ? t.good + 1.5f * (std::max(*ordinary * MARGIN, t.good) - t.good) : t.good;
  // At most two stars while f <= 2/3: the best detour must lie at or above
  // good + (bad - good) / 3, so bad is at most `most`.
  const float most = detour ? t.good + 3.0f * (*detour - t.good) : INFINITY;
  // Between the two, 1.8 times good: a path visibly worse than the careful
  // one loses a star.
  const float preferred = t.good * 1.8f;
  if (least <= most) {
    // With limits of 2.9 and 3.5 and a good score of 2.0, the preferred 3.6 is pulled down to 3.5.
    t.bad = std::clamp(preferred, least, most);
    // At the upper limit the value is rounded down, as rounding up would pass the limit; elsewhere
    // it is rounded up.
    t.bad = t.bad == most ? std::floor(most * 10.0f) / 10.0f : RoundUp(t.bad);
    // Rounding down can fall below the lower limit, which then wins: limits of 3.42 and 3.47 give
    // 3.4 first and 3.5 here.
    t.bad = std::max(t.bad, RoundUp(least));
  } else {
    // The limits contradict each other, so the detour's is dropped and the ordinary hand keeps its
    // stars.
    t.bad = RoundUp(std::max(preferred, least));
    t.note = "a detour scores as well as an ordinary path and keeps three stars";
  }
  return t;
}

int LevelRating::StarsFor(float score, const Thresholds& thresholds) {
  return StarRating::StarsFor(StarRating::RatingFraction(score, thresholds.good, thresholds.bad));
}

// Writes one run as a single line with a JSON object after the label; a missing cause, star count
// or score is written as null.
std::string LevelRating::ResultLine(int level, const Result& result, const Thresholds& thresholds) {
  const LevelRunner::Outcome& o = result.outcome;
  const std::string cause = o.cause ? "\"" + std::string(LevelEndCauseText(*o.cause)) + "\"" : "null";
  std::string line = "variant: {\"level\": " + std::to_string(level) + ", \"name\": \"" + result.variant +
                     "\", \"hand\": \"" + LevelRatingSpread::HandName(result.hand) + "\", \"state\": \"" + o.state +
                     "\", \"cause\": " + cause + ", \"stars\": " + (o.stars ? std::to_string(*o.stars) : "null") +
                     ", \"score\": " + (result.score ? Number(*result.score) : "null") +
                     ", \"valid_paths\": " + (result.validPaths ? "true" : "false") +
                     ", \"same_marks\": " + (result.sameMarksAsReference ? "true" : "false");
  // Suggested stars appear for just those runs that Suggest takes into account.
  if (result.score && result.Completed() && result.ReachesLikeTheReference())
    line += ", \"suggested_stars\": " + std::to_string(StarsFor(*result.score, thresholds));
  return line + "}";
}

// Returns 0 when every level was rated, and 2 for bad arguments, a work folder that cannot be
// made, or at least one level that failed.
int LevelRating::Main(int argc, char** argv) {
  std::vector<int> levels;
  uint32_t seed = DEFAULT_SEED;
  std::filesystem::path solution;
  // This is the full spread, used unless the arguments ask for the small one.
  LevelRatingSpread::Size size{3, 3, 2, 3, 1, 1, 2};
  std::string error;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0;
    if (arg == "--headless") {
      continue;
    } else if (arg == "--rate-level" && i + 1 < argc) {
      const std::string which = argv[++i];
      if (which == "all") {
        // Counts up from 1 and stops at the first level without a reference file, so levels after
        // a gap are not rated.
        for (int n = 1; n < 1000 && std::filesystem::exists(ReferenceFile(n)); ++n) levels.push_back(n);
      } else {
        char* end = nullptr;
        const long n = std::strtol(which.c_str(), &end, 10);
        // The whole text must be a number: "12x" stops at the x and is refused, and empty text
        // reads as 0 and is refused too.
        if (!end || *end != '\0' || n < 1 || n > 999) {
          std::cerr << DEBUG_LOG_PREFIX << "--rate-level needs a level number from 1, or all\n";
          return 2;
        }
        levels.push_back(static_cast<int>(n));
      }
    } else if (arg == "--seed") {
      // The value has to fit 32 bits before the cast. The error text is empty when a number was
      // read but lies outside that range.
      if (!RunnerProcess::ReadNumber(argc, argv, i, "--seed", value, error) || value < 0 || value > 4294967295.0) {
        std::cerr << DEBUG_LOG_PREFIX << (error.empty() ? "--seed needs a number from 0" : error) << "\n";
        return 2;
      }
      seed = static_cast<uint32_t>(value);
    } else if (arg == "--solution" && i + 1 < argc) {
      solution = argv[++i];
    } else if (arg == "--spread" && i + 1 < argc) {
      const std::string which = argv[++i];
      if (which == "small") {
        size = LevelRatingSpread::Size{};
      } else if (which != "full") {
        std::cerr << DEBUG_LOG_PREFIX << "--spread is small or full\n";
        return 2;
      }
    } else {
      std::cerr << DEBUG_LOG_PREFIX << "unknown argument '" << arg << "'\n";
      return 2;
    }
  }
  // A solution file belongs to one level, so it cannot be combined with several.
  if (levels.empty() || (!solution.empty() && levels.size() != 1)) {
    std::cerr << DEBUG_LOG_PREFIX
              << "usage: warehouse --rate-level N|all [--seed S] [--spread small|full] [--solution FILE]\n";
    return 2;
  }

  std::error_code ec;
  // The process id keeps runs that go on at the same time from overwriting each other's files.
  const std::filesystem::path work =
      std::filesystem::temp_directory_path(ec) / ("warehouse-rating-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work, ec);
  if (ec) {
    std::cerr << DEBUG_LOG_PREFIX << "cannot make a folder at " << work.string() << ": " << ec.message() << "\n";
    return 2;
  }
  const PlayOne play = [](const LevelRunner::Options& options, LevelRunner::Outcome& outcome, std::string& why) {
    // Each run gets its own process object, which lives until the run is over. Begin must succeed
    // before the level is played.
    RunnerProcess process;
    return process.Begin({}, true, why) && LevelRunner::Play(options, outcome, why);
  };
  int code = 0;
  for (int level : levels) {
    std::vector<Result> results;
    const std::filesystem::path file = solution.empty() ? ReferenceFile(level) : solution;
    if (!Rate(level, file, size, seed, work, play, results, error)) {
      std::cerr << DEBUG_LOG_PREFIX << "level " << level << ": " << error << "\n";
      // A level that fails is reported and the rest still run; the exit code remembers the
      // failure.
      code = 2;
      continue;
    }
    // The lines are printed after all runs of the level, because the suggested stars depend on
    // limits drawn from every result.
    const Thresholds thresholds = Suggest(results);
    for (const Result& result : results) std::cout << ResultLine(level, result, thresholds) << "\n";
    std::cout << "row: {\"level\": " << level << ", \"_goodScore\": " << Number(thresholds.good)
              << ", \"_badScore\": " << Number(thresholds.bad) << ", \"note\": \"" << thresholds.note << "\"}"
              << std::endl;
  }
  // Removes the variant files as well. A failure here goes into the error code and does not change
  // the result.
  std::filesystem::remove_all(work, ec);
  return code;
}
