#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/time/DateTime.h"

namespace VeltoEngine {

// The fixed, locale-free texts of numbers and date-times that the save data
// stores. Nothing here consults the C or C++ locale: a device's regional
// settings never change a stored text or how it reads back.
namespace InvariantFormat {

// Plain decimal digits, a leading "-" for negatives, no group separators.
std::string FormatInt64(int64_t value);
std::string FormatUInt64(uint64_t value);
std::string FormatInt32(int32_t value);

// Integer style: optional white space on both sides and an optional leading
// sign; no group separators, decimal point or exponent; overflow fails.
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<uint64_t> ParseUInt64(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);

// The shortest text that reads back to the same value, with "." as the
// decimal point and "E" for the exponent; "NaN", "Infinity", "-Infinity".
std::string FormatDouble(double value);
std::string FormatFloat(float value);

// Any number style: white space on both sides, a leading or trailing sign,
// parentheses for a negative value, "." decimal point, "," group separators
// in the integer part, an exponent, the currency sign U+00A4 before or after
// the number, and the symbols "NaN", "Infinity", "-Infinity" (any case).
std::optional<double> ParseDouble(std::string_view text);
// The same rules, rounded to single precision; a finite text beyond the
// float range fails.
std::optional<float> ParseFloat(std::string_view text);

// "MM/dd/yyyy HH:mm:ss": 07/04/2023 18:05:09. No fraction, no zone.
std::string FormatDateTime(const DateTime& value);
// "MM/dd/yyyy".
std::string FormatDate(const DateTime& value);
// A date "M/d/yyyy" (one or two digits for month and day, four for the
// year), optionally followed by white space and a 24-hour time "H:mm" or
// "H:mm:ss" with an optional fraction of up to seven digits; white space
// around the whole is allowed. A date alone reads as midnight. The result
// has no time-zone kind.
std::optional<DateTime> ParseDateTime(std::string_view text);

// "True" and "False"; reading accepts either in any letter case, with white
// space around.
std::string FormatBool(bool value);
std::optional<bool> ParseBool(std::string_view text);

}  // namespace InvariantFormat

}  // namespace VeltoEngine
