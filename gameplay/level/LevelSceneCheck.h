#pragma once

#include <string>
#include <vector>

class GameController;

// What a level scene must hold for its controller to run it: objectives
// whose forklift, path drawer and conveyor are all there (forklifts with a
// carry point and a lift riser or robot forks, conveyors with both points),
// the ground the path is drawn on, and a main camera; and the authoring
// rules: one objective per colour, each asking for at least one box, and
// level bounds clear of every forklift's start. Each fault is one line of
// the result; an empty result means the level can run.
class LevelSceneCheck {
 public:
  static std::vector<std::string> Check(const GameController& controller);
};
