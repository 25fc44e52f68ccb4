/*
 * Gives each test a reset engine, its own data folder, captured logs and a clock that moves only
 * when a step method advances it. The step methods all go through StepFrame, which moves the clock
 * before running the frame.
 */
#include "engine/testing/EngineTest.h"

#include <cstdlib>
#include <random>

#include "engine/core/EngineReset.h"
#include "engine/content/Content.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"

namespace engine::testing {

namespace {
std::filesystem::path MakeTempFolder() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("warehouse-test-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a name in use leads to
    // another attempt instead of a shared folder.
    if (std::filesystem::create_directory(candidate, ec)) return candidate;
  }
  throw std::runtime_error("could not make a temporary folder");
}
}  // namespace

void EngineTest::SetUp() {
  ResetEngine();
  _dataFolder = MakeTempFolder();
  Paths::SetPersistentDataPath(_dataFolder.string());
  _clock = std::make_shared<ManualClock>();
  Time::SetClock(_clock);
  Log::SetEchoToStderr(false);
  _log = std::make_unique<LogCapture>();
  Content::Initialise();
  // Tests never play through the machine's sound device; audio tests open
  // the loopback device themselves.
  setenv("WAREHOUSE_AUDIO_OUTPUT", "silent", 1);
}

void EngineTest::TearDown() {
  // The engine is reset while the log capture and data folder still exist.
  ResetEngine();
  _log.reset();
  Log::SetEchoToStderr(true);
  std::error_code ec;
  std::filesystem::remove_all(_dataFolder, ec);
}

void EngineTest::StepFrame(double seconds) {
  _clock->Advance(seconds);
  Runtime::Get().RunFrame();
}

void EngineTest::StepFrames(int frames, double secondsPerFrame) {
  for (int i = 0; i < frames; ++i) StepFrame(secondsPerFrame);
}

void EngineTest::StepSeconds(double seconds, double frameSeconds) {
  // The small allowance absorbs rounding: ten steps of 0.1 add up to just under 1.0 and would
  // otherwise cost an eleventh frame.
  const double end = _clock->MonotonicSeconds() + seconds - 1e-9;
  while (_clock->MonotonicSeconds() < end) StepFrame(frameSeconds);
}

}  // namespace engine::testing
