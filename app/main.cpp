// The game's executable: runs the engine's player on the packaged content,
// or, with --level, plays a level from a recorded solution and reports how
// it ended.
#include <cstring>

#include "engine/core/Player.h"
#include "gameplay/runner/LevelRunner.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--level") == 0) return LevelRunner::Main(argc, argv);
  return engine::Player::Run(engine::Player::ParseArguments(argc, argv));
}
