#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// What ends a level in GAME_OVER, each with the text the level runner prints
// and solution files name it by. A level completes only one way (every path
// valid, every objective met); it fails at once on a crash, or at the end
// when a path missed its conveyor or an objective fell short.
enum class ELevelEndCause : uint8_t {
  // Crashes, while the forklifts drive.
  BOUNDS,            // a forklift left the play area
  FORKLIFT_CRASH,    // two forklifts touched
  SHELF_HEAD_ON,     // a forklift (or a crashed driver) hit shelving and brought it down
  SHELF_HIT_BY_BOX,  // a thrown wrong box brought shelving down
  EXPLOSIVE,         // an explosive box went off
  // Judgements, once every forklift has reached its path's end.
  INVALID_PATH,   // a path did not end on its forklift's conveyor
  TOO_FEW_BOXES,  // an objective got fewer boxes than it asks for
  // GAME_OVER reached without a cause named.
  UNKNOWN,
};

// "BOUNDS", "FORKLIFT_CRASH", ...; "UNKNOWN" for a value outside the list.
const char* LevelEndCauseText(ELevelEndCause cause);
// The cause a text names, or nothing; "UNKNOWN" names none, so a solution
// can only expect a cause the game gives.
std::optional<ELevelEndCause> LevelEndCauseFromText(std::string_view text);
// Every cause the game gives, in the order above (UNKNOWN left out).
std::span<const ELevelEndCause> NamedLevelEndCauses();
// A crash ends the level at once while the forklifts drive; the other
// causes are judged once they have all arrived.
bool IsCrash(ELevelEndCause cause);
