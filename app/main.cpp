// The game's executable: runs the engine's player on the packaged content;
// with --level, plays a level from a recorded solution and reports how it
// ended; with --play-through, plays every level from the title with its
// reference solution; with --check-levels, checks every level of the build
// against the authoring rules; with --rate-level, plays a level's reference
// and a spread of hand-like variants of it and suggests its star thresholds.
// --debug-tools puts the debug menu (F12), the log file and the error popup
// into the kept scene once the first scene is in.
#include <cstring>
#include <vector>

#include "debug/setup/DebugToolsSetup.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Player.h"
#include "runner/LevelRating.h"
#include "runner/LevelRulesCheck.h"
#include "runner/LevelRunner.h"
#include "runner/PlayThrough.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--play-through") == 0) return PlayThrough::Main(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--rate-level") == 0) return LevelRating::Main(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--level") == 0) return LevelRunner::Main(argc, argv);
    if (std::strcmp(argv[i], "--check-levels") == 0) return LevelRulesCheck::Main();
  }
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--debug-tools") == 0) {
      engine::Initialisers::Register(engine::InitPhase::AfterSceneLoad, "DebugTools",
                                     [] { VeltoEngine::DebugTools::InstallDebugTools(); });
      continue;
    }
    args.push_back(argv[i]);
  }
  return engine::Player::Run(engine::Player::ParseArguments(static_cast<int>(args.size()), args.data()));
}
