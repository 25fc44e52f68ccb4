#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/Paths.h"
#include "gameplay/level/LevelEndCause.h"

namespace {

// Each cause's text is the one solution files and the runner's outcome line
// use, and crashes are told from the judgements made at the end.
TEST(LevelEndCauseTest, EachCauseHasItsTextAndKind) {
  const struct {
    ELevelEndCause cause;
    const char* text;
    bool crash;
  } cases[] = {
      {ELevelEndCause::BOUNDS, "BOUNDS", true},
      {ELevelEndCause::FORKLIFT_CRASH, "FORKLIFT_CRASH", true},
      {ELevelEndCause::SHELF_HEAD_ON, "SHELF_HEAD_ON", true},
      {ELevelEndCause::SHELF_HIT_BY_BOX, "SHELF_HIT_BY_BOX", true},
      {ELevelEndCause::EXPLOSIVE, "EXPLOSIVE", true},
      {ELevelEndCause::INVALID_PATH, "INVALID_PATH", false},
      {ELevelEndCause::TOO_FEW_BOXES, "TOO_FEW_BOXES", false},
  };
  ASSERT_EQ(NamedLevelEndCauses().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NamedLevelEndCauses()[i], c.cause);
    EXPECT_STREQ(LevelEndCauseText(c.cause), c.text);
    EXPECT_EQ(LevelEndCauseFromText(c.text), c.cause);
    EXPECT_EQ(IsCrash(c.cause), c.crash);
  }
}

// A GAME_OVER nobody named prints as UNKNOWN, which no text reads back as,
// and so does a value outside the enumeration; near-misses name no cause.
TEST(LevelEndCauseTest, UnknownAndMisspeltTextsNameNoCause) {
  EXPECT_STREQ(LevelEndCauseText(ELevelEndCause::UNKNOWN), "UNKNOWN");
  EXPECT_FALSE(IsCrash(ELevelEndCause::UNKNOWN));
  EXPECT_STREQ(LevelEndCauseText(static_cast<ELevelEndCause>(200)), "UNKNOWN");
  EXPECT_FALSE(IsCrash(static_cast<ELevelEndCause>(200)));
  for (const char* text : {"UNKNOWN", "", "bounds", "BOUNDS ", " BOUNDS", "TIMEOUT", "GAME_OVER", "EXPLOSIVE\n"})
    EXPECT_FALSE(LevelEndCauseFromText(text).has_value()) << '"' << text << '"';
}

// The shipped solution files are written by hand: every cause they expect
// reads as one the game gives.
TEST(LevelEndCauseTest, ShippedSolutionsNameTheGamesCauses) {
  const std::filesystem::path levels = std::filesystem::path(engine::Paths::ContentPath()) / "levels";
  int causes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(levels)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const nlohmann::json solution = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(solution.is_discarded()) << entry.path();
    const nlohmann::json expect = solution.value("expect", nlohmann::json::object());
    if (!expect.contains("cause")) continue;
    const std::optional<ELevelEndCause> cause = LevelEndCauseFromText(expect["cause"].get<std::string>());
    ASSERT_TRUE(cause.has_value()) << entry.path() << ": " << expect["cause"];
    EXPECT_STREQ(LevelEndCauseText(*cause), expect["cause"].get<std::string>().c_str());
    ++causes;
  }
  EXPECT_GT(causes, 0);
}

}  // namespace
