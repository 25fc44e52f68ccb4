/*
 * Translates level end causes to text and back and tells crashes from judgements, all from one
 * constant table. A compile-time check ties each row's position to its enumerator's value, so
 * lookup by cause is plain indexing, while lookup by text scans the rows. Causes past the table
 * get the text "UNKNOWN" and count as no crash.
 */
#include "gameplay/level/LevelEndCause.h"

#include <array>
#include <iterator>

namespace {
struct CauseRow {
  ELevelEndCause cause;
  const char* text;
  bool crash;
};

// One row per cause, in the enumeration's order.
constexpr CauseRow ROWS[] = {
    {ELevelEndCause::BOUNDS, "BOUNDS", true},
    {ELevelEndCause::FORKLIFT_CRASH, "FORKLIFT_CRASH", true},
    {ELevelEndCause::SHELF_HEAD_ON, "SHELF_HEAD_ON", true},
    {ELevelEndCause::SHELF_HIT_BY_BOX, "SHELF_HIT_BY_BOX", true},
    {ELevelEndCause::EXPLOSIVE, "EXPLOSIVE", true},
    {ELevelEndCause::INVALID_PATH, "INVALID_PATH", false},
    {ELevelEndCause::TOO_FEW_BOXES, "TOO_FEW_BOXES", false},
};

// The rows' causes, for callers that list them.
constexpr auto NAMED = [] {
  std::array<ELevelEndCause, std::size(ROWS)> causes{};
  for (size_t i = 0; i < causes.size(); ++i) causes[i] = ROWS[i].cause;
  return causes;
}();

constexpr bool RowsFollowTheEnumeration() {
  for (size_t i = 0; i < std::size(ROWS); ++i)
    if (static_cast<size_t>(ROWS[i].cause) != i) return false;
  // UNKNOWN must directly follow the named causes: with seven rows its value has to be 7. A cause
  // added without its row stops the build here.
  return std::size(ROWS) == static_cast<size_t>(ELevelEndCause::UNKNOWN);
}
static_assert(RowsFollowTheEnumeration(), "one row per named cause, in the enumeration's order");

const CauseRow* RowOf(ELevelEndCause cause) {
  const size_t index = static_cast<size_t>(cause);
  // UNKNOWN and larger values give null, which callers must test before reading the row.
  return index < std::size(ROWS) ? &ROWS[index] : nullptr;
}
}  // namespace

const char* LevelEndCauseText(ELevelEndCause cause) {
  const CauseRow* row = RowOf(cause);
  return row ? row->text : "UNKNOWN";
}

std::optional<ELevelEndCause> LevelEndCauseFromText(std::string_view text) {
  for (const CauseRow& row : ROWS)
    if (text == row.text) return row.cause;
  return std::nullopt;
}

std::span<const ELevelEndCause> NamedLevelEndCauses() { return NAMED; }

bool IsCrash(ELevelEndCause cause) {
  const CauseRow* row = RowOf(cause);
  return row && row->crash;
}
