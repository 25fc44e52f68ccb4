/*
 * Turns an expiry date-time into stored text and back. Parse trims the text and tries the strict
 * UTC form first; if that fails, it tries the older local form, where TakeDesignator strips an AM
 * or PM before the shared date parser sees the rest. Both routes end in a UTC value or nothing.
 * The caller's offset affects the local route alone.
 */
#include "persistence/time/ExpiryDateTimeText.h"

#include <cstdio>

#include "engine/text/AsciiText.h"
#include "persistence/serialization/InvariantFormat.h"

namespace VeltoEngine::ExpiryDateTimeText {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Exactly `count` digits at `i`.
bool ReadFixed(std::string_view text, size_t& i, int count, int& value) {
  // On failure `i` stays where reading stopped, so a caller must give up on the text and not retry
  // from there.
  value = 0;
  for (int n = 0; n < count; ++n, ++i) {
    if (i >= text.size() || !IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool Expect(std::string_view text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

std::optional<DateTime> ParseUtcForm(std::string_view text) {
  size_t i = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The chain stops at the first mismatch, and the final length test rejects anything after the Z.
  // Fields are checked here for shape alone; TryMake rejects values such as month 13.
  if (!ReadFixed(text, i, 4, year) || !Expect(text, i, '-') || !ReadFixed(text, i, 2, month) ||
      !Expect(text, i, '-') || !ReadFixed(text, i, 2, day) || !Expect(text, i, 'T') || !ReadFixed(text, i, 2, hour) ||
      !Expect(text, i, ':') || !ReadFixed(text, i, 2, minute) || !Expect(text, i, ':') ||
      !ReadFixed(text, i, 2, second) || !Expect(text, i, 'Z') || i != text.size())
    return std::nullopt;
  DateTime out;
  if (!DateTime::TryMake(year, month, day, hour, minute, second, 0, EDateTimeKind::UTC, out)) return std::nullopt;
  return out;
}

// A trailing 12-hour designator, removed from `text`: 0 for none, 1 for AM,
// 2 for PM.
int TakeDesignator(std::string_view& text) {
  if (text.size() < 3) return 0;
  const std::string_view tail = text.substr(text.size() - 2);
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const char first = upper(tail[0]);
  // The space is required: "6:05:09 PM" loses its designator, while "6:05:09PM" is left whole and
  // counts as having none.
  if ((first != 'A' && first != 'P') || upper(tail[1]) != 'M' || !IsSpace(text[text.size() - 3])) return 0;
  text.remove_suffix(2);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return first == 'A' ? 1 : 2;
}

std::optional<DateTime> ParseLocalForm(std::string_view text) {
  const int designator = TakeDesignator(text);
  std::optional<DateTime> parsed = InvariantFormat::ParseDateTime(text);
  if (!parsed || designator == 0) return parsed;
  const int hour = parsed->Hour();
  // With a designator the hour must be on the 12-hour clock, so "18:05:09 PM" is refused rather
  // than shifted.
  if (hour < 1 || hour > 12) return std::nullopt;
  // 12 AM is midnight, 12 PM noon.
  int shift = 0;
  // 6 PM becomes 6 + 12 = 18 and 12 AM becomes 0; 12 PM and 6 AM stay. The result lies within 0 to
  // 23, so the date never changes.
  if (designator == 1 && hour == 12) shift = -12;
  if (designator == 2 && hour != 12) shift = 12;
  return parsed->Add(TimeSpan{shift * 60 * TimeSpan::TICKS_PER_MINUTE});
}

}  // namespace

std::string Format(const DateTime& utc) {
  // A four-digit year gives 20 characters plus the terminator. Fractions of a second are dropped,
  // so a value read back can be up to a second earlier.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.Year(), utc.Month(), utc.Day(), utc.Hour(),
                utc.Minute(), utc.Second());
  return buffer;
}

std::optional<DateTime> Parse(std::string_view text, int utcOffsetMinutes) {
  text = engine::text::Trim(text, engine::text::SPACE_AND_TAB);
  if (std::optional<DateTime> utc = ParseUtcForm(text)) return utc;
  std::optional<DateTime> local = ParseLocalForm(text);
  if (!local) return std::nullopt;
  // With an offset of 120 minutes, 18:05:09 local becomes 16:05:09 UTC.
  return local->ToUtc(utcOffsetMinutes);
}

}  // namespace VeltoEngine::ExpiryDateTimeText
