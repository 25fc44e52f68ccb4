#pragma once

// Levels played from the title as a finger plays them: the level's own
// camera turns ground points into screen points, and paths are drawn
// through the simulated input one frame at a time.

#include <cmath>
#include <vector>

#include "GameFlowSupport.h"
#include "engine/render/Camera.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/path/LineDrawer.h"
#include "runner/LevelRatingSpread.h"
#include "runner/Solution.h"

namespace handdrawing {

using engine::Vector2;

class HandDrawingTest : public gameflow::GameFlowTest {
 protected:
  // The level running, its start button pressed, no path drawn yet.
  void StartLevel(int level) {
    MarkTutorialDone();
    StartGame(level - 1);
    PressTitleStart();
    PressInGameStart();
    StepFrames(30);
  }

  static Vector2 Screen(Vector2 ground) {
    const engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint({ground.x, 0.0f, ground.y});
    return {p.x, p.y};
  }

  static LineDrawer* DrawerOf(const char* forkLift) {
    for (const LevelData& data : Controller()->_pLevelData())
      if (data._forkLift && data._forkLift->GetName() == forkLift) return data._lineDrawer.Get();
    return nullptr;
  }

  // A finger pressed on the first point, moved along the points at a
  // quarter unit per frame (the drawer follows at one unit per frame) and
  // held at the last one for `holdFrames`, then lifted.
  void Draw(const std::vector<Vector2>& points, int holdFrames = 10) {
    const std::vector<Vector2> samples = LevelRatingSpread::Resample(points, 0.25f);
    _input->PointerDown(Screen(samples.front()));
    _driver->StepFrame();
    for (size_t i = 1; i < samples.size(); ++i) {
      _input->PointerMove(Screen(samples[i]));
      _driver->StepFrame();
    }
    StepFrames(holdFrames);
    _input->PointerUp();
    StepFrames(2);
  }

  // The solution's paths, each after its wait.
  void DrawPaths(const Solution& solution) {
    for (const Solution::Path& path : solution.paths) {
      StepFrames(static_cast<int>(std::lround(path.afterSeconds / GameDriver::FRAME_SECONDS)));
      Draw(path.points);
    }
  }
};

}  // namespace handdrawing
