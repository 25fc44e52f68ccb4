#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/input/SimulatedInput.h"
#include "engine/math/Math.h"
#include "runner/Solution.h"

class ForkLift;
class GameController;
class LineDrawer;

// The simulated finger of a scripted run: it draws a solution's paths and
// taps its forklifts through the simulated input source, one frame at a
// time, as a player's finger would.
namespace solution_players {

// How far the finger moves in one frame along a path, in world units.
float PointerStep();
// The most frames of pointer movement one path may take; a longer path
// (thousands of zigzag points far apart) is refused before it is played.
constexpr size_t MAX_POINTER_SAMPLES = 100000;

// How many points Resample gives for `points` at `step`, counted without
// making them.
double SampleCount(const std::vector<engine::Vector2>& points, float step);
// Points every `step` units along the polyline, ending on its last point.
std::vector<engine::Vector2> Resample(const std::vector<engine::Vector2>& points, float step);

ForkLift* FindForkLift(const GameController& controller, const std::string& name);
engine::Ref<LineDrawer> FindDrawer(const GameController& controller, const std::string& name);

// Empty when `solution` can be played on the level `controller` runs;
// otherwise what does not fit (a forklift the level lacks, a path too long
// to play).
std::string CheckFits(const Solution& solution, const GameController& controller);

// Moves the finger through the solution's paths.
class PathPlayer {
 public:
  PathPlayer(const Solution& solution, std::shared_ptr<engine::SimulatedInput> input)
      : _solution(solution), _input(std::move(input)) {}

  void Begin(double now);
  // Writes this frame's pointer actions; false with `error` when the press
  // that starts a path picked no forklift to draw for (the level would
  // otherwise wait for a path until it timed out).
  bool Step(double now, GameController& controller, std::string& error);
  // Every path is drawn and the finger is lifted.
  bool Done() const { return _index >= _solution.paths.size() && !_drawing; }

 private:
  std::string MissedPress(const GameController& controller) const;

  const Solution& _solution;
  std::shared_ptr<engine::SimulatedInput> _input;
  size_t _index = 0;
  bool _drawing = false;
  bool _pressChecked = false;
  bool _drawerSeenDrawing = false;
  double _readyAt = 0;
  std::vector<engine::Vector2> _samples;
  size_t _next = 0;
  engine::Ref<LineDrawer> _drawer;
};

// Presses the solution's taps on their forklifts once the forklifts have
// set off: each tap is a press over the forklift and a release in the
// next frame.
class TapPlayer {
 public:
  TapPlayer(const Solution& solution, std::shared_ptr<engine::SimulatedInput> input);

  // `sinceSetOff`: game time since the forklifts set off.
  void Step(double sinceSetOff, GameController& controller);
  bool Done() const { return _index >= _taps.size() && !_down; }
  // The finger is needed for a tap now: one is due or still pressed.
  bool Due(double sinceSetOff) const {
    return _down || (_index < _taps.size() && sinceSetOff + 1e-9 >= _taps[_index].afterSeconds);
  }

 private:
  std::vector<Solution::Tap> _taps;  // in order of their start
  std::shared_ptr<engine::SimulatedInput> _input;
  size_t _index = 0;
  int _pressed = 0;  // presses made of the current entry
  bool _down = false;
};

}  // namespace solution_players
