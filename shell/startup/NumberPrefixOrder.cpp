#include "shell/startup/NumberPrefixOrder.h"

#include <cstdint>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the run of digits at `pos` (0 when there is none) and moves past it.
// Saturates instead of overflowing on absurdly long runs.
uint64_t ReadNumber(std::string_view name, size_t& pos) {
  uint64_t value = 0;
  while (pos < name.size() && IsDigit(name[pos])) {
    const uint64_t digit = static_cast<uint64_t>(name[pos] - '0');
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    ++pos;
  }
  return value;
}

bool AtDot(std::string_view name, size_t pos) { return pos < name.size() && name[pos] == '.'; }

}  // namespace

bool IsNumberPrefixed(std::string_view name) { return !name.empty() && IsDigit(name.front()); }

int CompareByNumberPrefix(std::string_view a, std::string_view b) {
  const bool aNumbered = IsNumberPrefixed(a);
  const bool bNumbered = IsNumberPrefixed(b);
  if (!aNumbered) return bNumbered ? -1 : 0;
  if (!bNumbered) return 1;

  size_t aPos = 0;
  size_t bPos = 0;
  for (;;) {
    const uint64_t aNumber = ReadNumber(a, aPos);
    const uint64_t bNumber = ReadNumber(b, bPos);
    if (aNumber != bNumber) return aNumber < bNumber ? -1 : 1;
    // Each round moves past at least one dot, so the loop ends.
    if (AtDot(a, aPos)) {
      ++aPos;
      if (AtDot(b, bPos)) ++bPos;
    } else if (AtDot(b, bPos)) {
      ++bPos;
    } else {
      return 0;
    }
  }
}
