// The cold-start benchmark's baseline: the engine alone, headless, starting
// an empty scene from the content folder given as the argument; it prints a
// marker at the end of its first frame.
#include <cstdio>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Player.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CONTENT_FOLDER\n", argv[0]);
    return 2;
  }
  engine::Paths::SetContentPath(argv[1]);
  engine::Runtime::Get().AddStageHook(engine::FrameStage::EndOfFrame, "cold start marker", [] {
    std::printf("FIRST_FRAME_SHOWN\n");
    std::fflush(stdout);
    engine::Application::RequestQuit("first frame shown");
  });
  engine::PlayerOptions options;
  options.headless = true;
  return engine::Player::Run(options);
}
