/*
 * Plays a solution into a running level through the simulated pointer. CheckFits comes first,
 * since it bounds the names and path lengths the players work with; PathPlayer then needs Begin
 * before its first Step, to time the first path. Each Step is meant for one frame and makes at
 * most one pointer change, so the game sees a press, a move and a release separately. Paths are
 * timed one after another, while taps are timed from the moment the forklifts set off.
 */
#include "runner/SolutionPlayers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/path/LineDrawer.h"
#include "runner/LevelRunner.h"

namespace solution_players {
namespace {
float Distance(const engine::Vector2& a, const engine::Vector2& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// Depth is dropped. Without a main camera the result is (0, 0), so a press would land on the
// screen's origin.
engine::Vector2 ScreenPointOf(const engine::Vector3& world) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return {0, 0};
  const engine::Vector3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

// Ground points keep the world's z in the vector's y, and the ground lies at height 0.
engine::Vector2 ScreenPointOfGround(const engine::Vector2& ground) { return ScreenPointOf({ground.x, 0.0f, ground.y}); }

std::string Ground(float x, float z) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(x), static_cast<double>(z));
  return text;
}

// A tap lands on the forklift's body, a little above the ground.
constexpr float TAP_HEIGHT = 0.5f;
}  // namespace

// The ground distance the pointer covers in one frame, used as the longest gap between two
// samples.
float PointerStep() { return LevelRunner::POINTER_SPEED * static_cast<float>(LevelRunner::FRAME_SECONDS); }

// Gives the number of points Resample would produce, without building them. Counting in double
// keeps a huge path from overflowing before CheckFits can refuse it.
double SampleCount(const std::vector<engine::Vector2>& points, float step) {
  if (points.empty()) return 0;
  double count = 1;
  for (size_t i = 1; i < points.size(); ++i)
    count += std::max(1.0, std::ceil(static_cast<double>(Distance(points[i - 1], points[i])) / step));
  return count;
}

std::vector<engine::Vector2> Resample(const std::vector<engine::Vector2>& points, float step) {
  std::vector<engine::Vector2> out{points.front()};
  for (size_t i = 1; i < points.size(); ++i) {
    const engine::Vector2 a = points[i - 1];
    const engine::Vector2 b = points[i];
    const int steps = std::max(1, static_cast<int>(std::ceil(Distance(a, b) / step)));
    for (int s = 1; s <= steps; ++s) out.push_back(a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)));
  }
  return out;
}

// Level entries without a live forklift are skipped, and the first match wins if a name occurs
// twice.
ForkLift* FindForkLift(const GameController& controller, const std::string& name) {
  for (const LevelData& data : controller._pLevelData())
    if (ForkLift* forkLift = data._forkLift.Get(); forkLift && forkLift->GetName() == name) return forkLift;
  return nullptr;
}

engine::Ref<LineDrawer> FindDrawer(const GameController& controller, const std::string& name) {
  for (const LevelData& data : controller._pLevelData())
    if (data._forkLift && data._forkLift->GetName() == name) return data._lineDrawer;
  return {};
}

// An empty string means the solution fits. A path needs a forklift with a line drawer, while a tap
// needs just the forklift.
std::string CheckFits(const Solution& solution, const GameController& controller) {
  for (size_t i = 0; i < solution.paths.size(); ++i) {
    const Solution::Path& path = solution.paths[i];
    const std::string where = "paths[" + std::to_string(i) + "]";
    if (!FindDrawer(controller, path.forkLift))
      return where + " names forklift '" + path.forkLift + "', which the level does not have";
    const double samples = SampleCount(path.points, PointerStep());
    if (samples > static_cast<double>(MAX_POINTER_SAMPLES))
      return where + " would move the pointer through " + std::to_string(static_cast<uint64_t>(samples)) +
             " points, more than " + std::to_string(MAX_POINTER_SAMPLES);
  }
  for (size_t i = 0; i < solution.taps.size(); ++i)
    if (!FindForkLift(controller, solution.taps[i].forkLift))
      return "taps[" + std::to_string(i) + "] names forklift '" + solution.taps[i].forkLift +
             "', which the level does not have";
  return {};
}

// With no paths the time set here is never used, because Step returns before reading it.
void PathPlayer::Begin(double now) {
  _readyAt = now + (_solution.paths.empty() ? 0 : _solution.paths.front().afterSeconds);
}

// True covers waiting, drawing and having finished; false means a press that started no path. A
// path of 5 samples takes 6 steps once it is due: the press, 4 moves and the release.
bool PathPlayer::Step(double now, GameController& controller, std::string& error) {
  if (_index >= _solution.paths.size()) return true;
  const Solution::Path& path = _solution.paths[_index];
  if (!_drawing) {
    // The small tolerance absorbs rounding in summed frame times, which could otherwise start a
    // path one frame late.
    if (now + 1e-9 < _readyAt) return true;
    _samples = Resample(path.points, PointerStep());
    _next = 1;
    _drawing = true;
    _pressChecked = false;
    _drawerSeenDrawing = false;
    _drawer = FindDrawer(controller, path.forkLift);
    _input->PointerDown(ScreenPointOfGround(_samples.front()));
    return true;
  }
  // Remembered across steps, so that a drawer that has stopped can be told from one that never
  // started.
  if (LineDrawer* drawer = _drawer.Get(); drawer && drawer->_pIsDrawingLine()) _drawerSeenDrawing = true;
  // The game takes the press in its own frame: by the next one the path of
  // the named forklift is being drawn, or the press missed it.
  if (!_pressChecked) {
    _pressChecked = true;
    if (!_drawerSeenDrawing) {
      error = MissedPress(controller);
      _input->PointerUp();
      return false;
    }
  }
  // The game may end the line before the samples run out; the pointer is then released at once
  // instead of dragging on.
  const bool drawerFinished = _drawerSeenDrawing && _drawer && !_drawer->_pIsDrawingLine();
  if (drawerFinished || _next >= _samples.size()) {
    _input->PointerUp();
    _drawing = false;
    ++_index;
    // The next delay counts from this release. Even a delay of 0 presses on the following step at
    // the earliest, so the release gets a frame of its own.
    if (_index < _solution.paths.size()) _readyAt = now + _solution.paths[_index].afterSeconds;
    return true;
  }
  _input->PointerMove(ScreenPointOfGround(_samples[_next++]));
  return true;
}

// Relies on `_index` still naming the failed path. The forklift the game has selected tells three
// cases apart: another one was hit, the right one refused, or none was hit.
std::string PathPlayer::MissedPress(const GameController& controller) const {
  const Solution::Path& path = _solution.paths[_index];
  std::string text = "paths[" + std::to_string(_index) + "]: the press at " +
                     Ground(path.points.front().x, path.points.front().y) + " did not start a path for forklift '" +
                     path.forkLift + "'";
  const ForkLift* picked = controller._pSelectedForkLift();
  if (picked && picked->GetName() != path.forkLift)
    text += " (it picked forklift '" + picked->GetName() + "')";
  else if (picked)
    text += " (the forklift already has a path or is not idle)";
  else
    text += " (it picked no forklift)";
  if (const ForkLift* named = FindForkLift(controller, path.forkLift)) {
    const engine::Vector3 at = named->transform()->position();
    text += "; the forklift stands at " + Ground(at.x, at.z);
  }
  return text;
}

TapPlayer::TapPlayer(const Solution& solution, std::shared_ptr<engine::SimulatedInput> input)
    : _taps(solution.taps), _input(std::move(input)) {
  // Delays all count from the same moment, so file order is irrelevant; the stable sort keeps it
  // for equal delays.
  std::stable_sort(_taps.begin(), _taps.end(),
                   [](const Solution::Tap& a, const Solution::Tap& b) { return a.afterSeconds < b.afterSeconds; });
}

void TapPlayer::Step(double sinceSetOff, GameController& controller) {
  // The release comes before the check for remaining taps, so the last press is let go too. Three
  // presses take six steps.
  if (_down) {
    _input->PointerUp();
    _down = false;
    return;
  }
  if (_index >= _taps.size()) return;
  const Solution::Tap& tap = _taps[_index];
  // A tap also waits for those before it. At 1/60 s a frame, 120 presses due at 1 s last 4 s, so a
  // tap due at 2 s starts at about 5 s.
  if (sinceSetOff + 1e-9 < tap.afterSeconds) return;
  // The position is read anew for each press because the forklift is moving. If it is not found
  // nothing is pressed, but the press still counts below, so the list cannot stall.
  if (ForkLift* forkLift = FindForkLift(controller, tap.forkLift)) {
    const engine::Vector3 at = forkLift->transform()->position();
    _input->PointerDown(ScreenPointOf({at.x, at.y + TAP_HEIGHT, at.z}));
    _down = true;
  }
  if (++_pressed >= tap.count) {
    ++_index;
    _pressed = 0;
  }
}

}  // namespace solution_players
