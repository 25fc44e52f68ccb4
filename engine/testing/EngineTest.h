#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::testing {

// Base fixture for tests that use the engine: a manual clock, a fresh
// temporary data folder, log capture, and every static reset afterwards.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs one frame after moving the clock by `seconds`.
  void StepFrame(double seconds = 1.0 / 60.0);
  void StepFrames(int frames, double secondsPerFrame = 1.0 / 60.0);
  // Runs frames of `frameSeconds` until `seconds` of clock time have passed.
  void StepSeconds(double seconds, double frameSeconds = 1.0 / 60.0);

  ManualClock& clock() { return *_clock; }
  LogCapture& log() { return *_log; }
  const std::filesystem::path& dataFolder() const { return _dataFolder; }

 private:
  std::shared_ptr<ManualClock> _clock;
  std::unique_ptr<LogCapture> _log;
  std::filesystem::path _dataFolder;
};

}  // namespace engine::testing
