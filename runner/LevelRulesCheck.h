#pragma once

#include <string>
#include <vector>

// Checks the levels of the build as an author would before shipping them:
// the build's scene list names "ZerkLevel1", "ZerkLevel2", ... without a
// gap and leaves out no level scene file; each level loads on its own
// without a content error or warning (an unknown template, an unknown
// colour name); it holds what its controller reads at start and keeps the
// authoring rules (one objective per colour, none asking for zero boxes,
// each in its forklift's colour, level bounds clear of every forklift's
// start, a ground); and the level sequencer of the title scene holds its
// rating row and its pickup pause. The test command runs it over the
// packaged content.
class LevelRulesCheck {
 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[LevelRulesCheck] ";

  struct Finding {
    std::string level;  // scene name (or the list's file for a fault of the list)
    std::string rule;   // what the level breaks
  };

  // The findings over the build's levels, in level order; `levelsChecked`
  // counts the levels looked at. The engine must have its content set up.
  static std::vector<Finding> CheckBuildLevels(int& levelsChecked);

  // The application's entry (--check-levels): one line per finding, exit 1
  // when there is one, 0 when every level keeps the rules.
  static int Main();
};
