#pragma once

#include <string>
#include <vector>

// Loads every level of the build's scene list ("ZerkLevel1", "ZerkLevel2",
// ... up to the first number the list lacks) on its own and checks it as
// its controller would at start: the parts the controller reads and the
// authoring rules (one objective per colour, none asking for zero boxes,
// level bounds clear of every forklift's start, a ground). The test
// command runs it over the packaged content.
class LevelRulesCheck {
 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelRulesCheck] ";

  struct Finding {
    std::string level;  // scene name
    std::string rule;   // what the level breaks
  };

  // The findings over the build's levels, in level order; `levelsChecked`
  // counts the levels looked at. The engine must have its content set up.
  static std::vector<Finding> CheckBuildLevels(int& levelsChecked);

  // The application's entry (--check-levels): one line per finding, exit 1
  // when there is one, 0 when every level keeps the rules.
  static int Main();
};
