// The level runner as the game's executable runs it: a windowed level
// caught on screen while its forklifts drive, and the exit codes CI reads.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../gameplay/GameExecutable.h"
#include "engine/platform/Paths.h"
#include "engine/testing/ChildProcess.h"
#include "engine/testing/EngineTest.h"

namespace {

namespace fs = std::filesystem;

fs::path Levels() { return fs::path(engine::Paths::ContentPath()) / "levels"; }

class LevelRunnerProcessTest : public engine::testing::EngineTest {
 protected:
  int Run(const std::vector<std::string>& args, std::string& output, const std::vector<std::string>& env = {}) {
    engine::testing::ChildProcess child(GAME_EXECUTABLE, args, env);
    const int code = child.Wait(240);
    output = child.output();
    return code;
  }
};

TEST_F(LevelRunnerProcessTest, ExitCodesTellMatchMismatchAndRefusal) {
  std::string output;
  EXPECT_EQ(Run({"--headless", "--level", "1", "--solution", (Levels() / "ZerkLevel1.fail-bounds.json").string()}, output), 0)
      << output;
  EXPECT_NE(output.find("outcome: {\"level\": 1, \"state\": \"GAME_OVER\", \"stars\": null, \"cause\": \"BOUNDS\""),
            std::string::npos)
      << output;
  // Level 2 needs two paths; a one-forklift solution never sets off and times out.
  EXPECT_EQ(Run({"--headless", "--level", "2", "--time-limit", "3", "--solution",
                 (Levels() / "ZerkLevel1.solution.json").string()},
                output),
            1)
      << output;
  EXPECT_NE(output.find("\"state\": \"TIMEOUT\""), std::string::npos) << output;
  const fs::path broken = dataFolder() / "broken.json";
  std::FILE* f = std::fopen(broken.string().c_str(), "w");
  std::fputs("{\"expect\": ", f);
  std::fclose(f);
  EXPECT_EQ(Run({"--headless", "--level", "1", "--solution", broken.string()}, output), 2);
  EXPECT_NE(output.find(broken.string()), std::string::npos) << output;
  // A level past the shipped list is refused by its scene name.
  const std::string reference = (Levels() / "ZerkLevel1.solution.json").string();
  EXPECT_EQ(Run({"--headless", "--level", "99", "--solution", reference}, output), 2);
  EXPECT_NE(output.find("ZerkLevel99"), std::string::npos) << output;
}

struct Png {
  int width = 0, height = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

// Pixels whose colour is clearly one hue: the channel named is strong and
// the others well below it.
struct HueCounts {
  int red = 0, blue = 0, green = 0, purple = 0;
};

HueCounts CountHues(const Png& png) {
  HueCounts counts;
  for (int i = 0; i < png.width * png.height; ++i) {
    const stbi_uc* p = png.pixels.get() + i * 4;
    const int r = p[0], g = p[1], b = p[2];
    if (r > 110 && g * 2 < r && b * 2 < r) ++counts.red;
    if (b > 110 && r * 2 < b && g * 3 < b * 2) ++counts.blue;
    if (g > 110 && r * 2 < g && b * 2 < g) ++counts.green;
    if (r > 60 && b > 110 && g * 3 < r && g * 3 < b) ++counts.purple;
  }
  return counts;
}

// Level 2 in a real window: the red and blue forklifts and their boxes,
// and the green and purple boxes on the shelves, are on the screen while
// the forklifts drive.
TEST_F(LevelRunnerProcessTest, AWindowedLevelShowsItsForkliftsAndBoxesWhileTheyDrive) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under tools/with-xvfb.sh)";
  const fs::path shot = dataFolder() / "driving.png";
  std::string output;
  const int code = Run({"--window", "--level", "2", "--solution", (Levels() / "ZerkLevel2.solution.json").string(),
                        "--screenshot", shot.string(), "--screenshot-after", "1.5"},
                       output,
                       // The OpenGL driver keeps allocations for the life of the process and
                       // is unloaded before a leak check could name it; the headless runs
                       // above keep the check.
                       {"LSAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("\"state\": \"LEVEL_COMPLETE\""), std::string::npos) << output;
  Png png;
  int channels = 0;
  png.pixels.reset(stbi_load(shot.string().c_str(), &png.width, &png.height, &channels, 4));
  ASSERT_TRUE(png.pixels) << "no picture at " << shot;
  ASSERT_GT(png.width, 100);
  const HueCounts counts = CountHues(png);
  const int area = png.width * png.height;
  EXPECT_GT(counts.red, area / 2000) << "red forklift and boxes";
  EXPECT_GT(counts.blue, area / 2000) << "blue forklift and boxes";
  EXPECT_GT(counts.green, area / 20000) << "green boxes";
  EXPECT_GT(counts.purple, area / 20000) << "purple box";
}

}  // namespace

namespace {

Png LoadPng(const fs::path& file) {
  Png png;
  int channels = 0;
  png.pixels.reset(stbi_load(file.string().c_str(), &png.width, &png.height, &channels, 4));
  return png;
}

// Pixels near the buttons' and stars' yellow (0.98, 0.76, 0.10), and near
// white, in the rows from `top` (a share of the height from the top) to `bottom`.
struct ToneCounts {
  int yellow = 0, white = 0;
};
ToneCounts CountTones(const Png& png, double top, double bottom) {
  ToneCounts counts;
  // stb_image's rows run from the top of the picture.
  for (int y = static_cast<int>(top * png.height); y < static_cast<int>(bottom * png.height); ++y)
    for (int x = 0; x < png.width; ++x) {
      const stbi_uc* p = png.pixels.get() + (y * png.width + x) * 4;
      if (std::abs(p[0] - 250) < 16 && std::abs(p[1] - 194) < 16 && std::abs(p[2] - 26) < 16) ++counts.yellow;
      if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++counts.white;
    }
  return counts;
}

}  // namespace

// The pictures the README's tool takes: the title once its logo has faded
// in (white title letters at the top, the yellow PLAY button below), and
// level 1's complete overlay once its three stars are revealed (a band of
// yellow stars over the yellow CONTINUE button).
TEST_F(LevelRunnerProcessTest, AWindowedRunPicturesTheSettledTitleAndTheEndOverlayWithItsStars) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under tools/with-xvfb.sh)";
  const fs::path title = dataFolder() / "title.png";
  const fs::path end = dataFolder() / "end.png";
  std::string output;
  const int code = Run({"--window", "--level", "1", "--solution", (Levels() / "ZerkLevel1.solution.json").string(),
                        "--title-screenshot", title.string(), "--end-screenshot", end.string()},
                       output, {"LSAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("\"stars\": 3"), std::string::npos) << output;

  const Png titlePng = LoadPng(title);
  ASSERT_TRUE(titlePng.pixels) << "no picture at " << title;
  const int area = titlePng.width * titlePng.height;
  EXPECT_GT(CountTones(titlePng, 0.0, 0.3).white, area / 200) << "title letters";
  EXPECT_GT(CountTones(titlePng, 0.5, 0.7).yellow, area / 50) << "PLAY button";

  const Png endPng = LoadPng(end);
  ASSERT_TRUE(endPng.pixels) << "no picture at " << end;
  // The stars sit between 35 % and 55 % of the height, where the level
  // itself has no yellow.
  EXPECT_GT(CountTones(endPng, 0.35, 0.55).yellow, area / 100) << "stars";
  EXPECT_GT(CountTones(endPng, 0.6, 0.8).yellow, area / 100) << "CONTINUE button";
}

// A signal from the parent while the level plays: the runner stops, quits
// as the game does, says which signal stopped it, exits with 128 + the
// signal's number and leaves no temporary data folder behind.
TEST_F(LevelRunnerProcessTest, ASignalStopsTheRunCleanlyAndRemovesItsDataFolder) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path temp = dataFolder() / ("tmp-" + std::to_string(signal));
    fs::create_directories(temp);
    engine::testing::ChildProcess child(
        GAME_EXECUTABLE,
        {"--headless", "--level", "1", "--solution", (Levels() / "ZerkLevel1.solution.json").string()},
        {"WAREHOUSE_RUNNER_LOG=1", "TMPDIR=" + temp.string()});
    // The rating is computed as the forklifts set off: the level is playing.
    ASSERT_TRUE(child.WaitForOutput("CalcLevelScoreRating", 240)) << child.output();
    ASSERT_FALSE(fs::is_empty(temp)) << "the runner keeps its data in a folder of its own";
    child.Signal(signal);
    EXPECT_EQ(child.Wait(120), 128 + signal) << child.output();
    EXPECT_NE(child.output().find(signal == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGHUP"), std::string::npos)
        << child.output();
    EXPECT_EQ(child.output().find("outcome: "), std::string::npos) << child.output();
    EXPECT_TRUE(fs::is_empty(temp)) << fs::directory_iterator(temp)->path();
  }
}
