#pragma once

#include <string>
#include <vector>

class GameController;

// What a level scene must hold for its controller to run it: objectives
// whose forklift, path drawer and conveyor are all there (forklifts with a
// carry point and a lift riser or robot forks, conveyors with both points),
// the ground the path is drawn on, a main camera, and level bounds clear of
// every forklift's start. Each fault is one line of the result; an empty
// result means the level can run.
class LevelSceneCheck {
 public:
  static std::vector<std::string> Check(const GameController& controller);

  // The rules a shipped level keeps beyond what the game needs to run it:
  // one objective per colour, each asking for at least one box, in the
  // colour of its forklift. The game plays a level that breaks them (an
  // objective of no boxes, a colour whose boxes all count towards its first
  // objective); the authoring check keeps such levels out of the build.
  static std::vector<std::string> CheckAuthoring(const GameController& controller);
};
