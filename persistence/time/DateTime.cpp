/*
 * Does calendar arithmetic on a single tick count that starts at 0001-01-01, tagged as UTC or
 * local. Building a date checks its fields and turns them into days and then ticks; the getters
 * divide the ticks back and rebuild the calendar date on each call. Sums go through one clamping
 * helper, so a result past either end of the range stops at that end instead of wrapping.
 */
#include "persistence/time/DateTime.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"

namespace VeltoEngine {

namespace {

// Days from 0001-01-01 to the given civil date (month 1-12).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Shifted to a year that starts in March, so the leap day is last.
  y -= m <= 2;
  // Rounds down for negative years too, so the year within the 400-year cycle stays between 0 and
  // 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Counts days from 1 March with whole-number arithmetic that follows the month lengths. For
  // 0001-01-01 the shifted year is 0 and this gives 1532 / 5 = 306, which the final subtraction
  // turns into day 0.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t daysSince0000March = era * 146097 + doe;
  // 0001-01-01 is 306 days after 0000-03-01.
  return daysSince0000March - 306;
}

struct Civil {
  int year, month, day;
};

// The inverse of DaysFromCivil; the two must keep the same March start and the same 306-day shift.
Civil CivilFromDays(int64_t days) {
  const int64_t z = days + 306;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far, so that dividing by 365 does not run into the next year
  // on a cycle's last days.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0. Day 0 has doy 306, so this is 1532 / 153 = 10, which becomes
  // month 1, day 1, and the year goes from 0 to 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y), m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; TryMake checks it before calling.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

int64_t ClampTicks(int64_t ticks) {
  if (ticks < DateTime::MIN_TICKS) return DateTime::MIN_TICKS;
  if (ticks > DateTime::MAX_TICKS) return DateTime::MAX_TICKS;
  return ticks;
}

// a + b without overflow, then clamped to the date-time range.
int64_t AddClamped(int64_t a, int64_t b) {
  int64_t sum = 0;
  // A sum can overflow only when both parts have the same sign, so the sign of b tells which end
  // was passed.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? DateTime::MAX_TICKS : DateTime::MIN_TICKS;
  return ClampTicks(sum);
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
  if (std::isnan(seconds)) return {0};
  const double ticks = std::round(seconds * TICKS_PER_SECOND);
  // Slightly below the largest 64-bit value, about 9.22e18, so the cast at the end is in range.
  // Infinities are caught here as well.
  constexpr double limit = 9.2e18;
  if (ticks >= limit) return {std::numeric_limits<int64_t>::max()};
  if (ticks <= -limit) return {std::numeric_limits<int64_t>::min()};
  return {static_cast<int64_t>(ticks)};
}

// Leaves out untouched when a field is out of range, such as 29 February 2023 or second 60.
bool DateTime::TryMake(int year, int month, int day, int hour, int minute, int second, int64_t fractionTicks,
                       EDateTimeKind kind, DateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  if (fractionTicks < 0 || fractionTicks >= TimeSpan::TICKS_PER_SECOND) return false;
  const int64_t days = DaysFromCivil(year, month, day);
  const int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
  out = {seconds * TimeSpan::TICKS_PER_SECOND + fractionTicks, kind};
  return true;
}

// Ignores the result of TryMake, so fields out of range give a default-constructed value without
// any sign of failure.
DateTime DateTime::Make(int year, int month, int day, int hour, int minute, int second, EDateTimeKind kind) {
  DateTime out;
  TryMake(year, month, day, hour, minute, second, 0, kind, out);
  return out;
}

DateTime DateTime::FromSystemTime(std::chrono::system_clock::time_point time) {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, TimeSpan::TICKS_PER_SECOND>>;
  const int64_t sinceEpoch = std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count();
  return {AddClamped(UNIX_EPOCH_TICKS, sinceEpoch), EDateTimeKind::UTC};
}

DateTime DateTime::UtcNow() { return FromSystemTime(engine::Time::UtcNow()); }

// Uses the offset in force now, so the result follows a change of the device's time zone.
DateTime DateTime::Now() { return UtcNow().ToLocal(engine::Time::Clock().LocalUtcOffsetMinutes()); }

// Does not look at the current kind, so calling it on a local time shifts it a second time. An
// offset of 120 moves the clock two hours ahead; ToUtc with the same offset moves it back, unless
// the range limit cut the first step.
DateTime DateTime::ToLocal(int utcOffsetMinutes) const {
  return {AddClamped(_ticks, int64_t{utcOffsetMinutes} * TimeSpan::TICKS_PER_MINUTE), EDateTimeKind::LOCAL};
}

DateTime DateTime::ToUtc(int utcOffsetMinutes) const {
  return {AddClamped(_ticks, -int64_t{utcOffsetMinutes} * TimeSpan::TICKS_PER_MINUTE), EDateTimeKind::UTC};
}

// Drops the time of day and keeps the kind.
DateTime DateTime::Date() const { return {_ticks - _ticks % TimeSpan::TICKS_PER_DAY, _kind}; }

int DateTime::Year() const { return CivilFromDays(_ticks / TimeSpan::TICKS_PER_DAY).year; }
int DateTime::Month() const { return CivilFromDays(_ticks / TimeSpan::TICKS_PER_DAY).month; }
int DateTime::Day() const { return CivilFromDays(_ticks / TimeSpan::TICKS_PER_DAY).day; }
int DateTime::Hour() const { return static_cast<int>(_ticks / (TimeSpan::TICKS_PER_MINUTE * 60) % 24); }
int DateTime::Minute() const { return static_cast<int>(_ticks / TimeSpan::TICKS_PER_MINUTE % 60); }
int DateTime::Second() const { return static_cast<int>(_ticks / TimeSpan::TICKS_PER_SECOND % 60); }

int DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<int>((_ticks / TimeSpan::TICKS_PER_DAY + 1) % 7);
}

// A negative span moves the time back; the kind is kept.
DateTime DateTime::Add(TimeSpan span) const { return {AddClamped(_ticks, span._ticks), _kind}; }

}  // namespace VeltoEngine
