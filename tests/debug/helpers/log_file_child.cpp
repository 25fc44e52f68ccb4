// Logs through the log-file component into the data folder given as the
// first argument, runs one frame (the frame's flush), says "logged", then
// logs more without a frame and waits to be killed.
#include <chrono>
#include <cstdio>
#include <thread>

#include "debug/logfile/DebugLogSerializer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  engine::Paths::SetPersistentDataPath(argv[1]);
  engine::Log::SetEchoToStderr(false);
  engine::GameObject::Create("log file")->AddComponent<DebugLogSerializer>();
  engine::Log::Info("first message");
  engine::Log::Warning("a warning");
  engine::Runtime::Get().RunFrame();
  engine::Log::Info("after the frame, before any flush");
  engine::Log::Error("an error, flushed at once");
  std::printf("logged\n");
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
