#pragma once

#include <chrono>
#include <cstdint>

namespace VeltoEngine {

// A length of time in 100-nanosecond ticks.
struct TimeSpan {
  int64_t _ticks = 0;

  static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
  static constexpr int64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
  static constexpr int64_t TICKS_PER_DAY = 1440 * TICKS_PER_MINUTE;

  // Seconds rounded to the nearest tick; non-finite or out-of-range input
  // saturates instead of overflowing.
  static TimeSpan FromSeconds(double seconds);
  double TotalSeconds() const { return static_cast<double>(_ticks) / TICKS_PER_SECOND; }

  auto operator<=>(const TimeSpan&) const = default;
};

enum class EDateTimeKind { UNSPECIFIED = 0, UTC = 1, LOCAL = 2 };

// A calendar date and time of day in 100-nanosecond ticks since
// 0001-01-01 00:00:00 (proleptic Gregorian), with a kind. Two date-times are
// equal and ordered by their ticks alone; the kind is not compared.
struct DateTime {
  int64_t _ticks = 0;
  EDateTimeKind _kind = EDateTimeKind::UNSPECIFIED;

  static constexpr int64_t MIN_TICKS = 0;
  static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

  static constexpr DateTime MinValue() { return {MIN_TICKS, EDateTimeKind::UNSPECIFIED}; }
  static constexpr DateTime MaxValue() { return {MAX_TICKS, EDateTimeKind::UNSPECIFIED}; }

  // From calendar fields; false when a field is out of range (month 1-12,
  // the day within its month, 24-hour time, fraction in ticks below 10^7).
  static bool TryMake(int year, int month, int day, int hour, int minute, int second, int64_t fractionTicks,
                      EDateTimeKind kind, DateTime& out);
  // The same, for fields known to be valid (asserted by the caller).
  static DateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       EDateTimeKind kind = EDateTimeKind::UNSPECIFIED);

  // A UTC date-time from a system clock time point, clamped to the range.
  static DateTime FromSystemTime(std::chrono::system_clock::time_point time);

  // The device's clock, read through the engine's replaceable clock.
  static DateTime UtcNow();
  static DateTime Now();  // local: UTC moved by the clock's UTC offset

  // A UTC value as local time with the given offset (and back), clamped to
  // the range.
  DateTime ToLocal(int utcOffsetMinutes) const;
  DateTime ToUtc(int utcOffsetMinutes) const;

  // Midnight of the same day, same kind.
  DateTime Date() const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int64_t FractionTicks() const { return _ticks % TimeSpan::TICKS_PER_SECOND; }
  // 0 for Sunday to 6 for Saturday.
  int DayOfWeek() const;

  // Moved by a span, clamped to the range.
  DateTime Add(TimeSpan span) const;
  friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return {a._ticks - b._ticks}; }
  friend DateTime operator+(const DateTime& a, TimeSpan b) { return a.Add(b); }
  friend DateTime operator-(const DateTime& a, TimeSpan b) { return a.Add(TimeSpan{-b._ticks}); }

  friend bool operator==(const DateTime& a, const DateTime& b) { return a._ticks == b._ticks; }
  friend auto operator<=>(const DateTime& a, const DateTime& b) { return a._ticks <=> b._ticks; }
};

}  // namespace VeltoEngine
