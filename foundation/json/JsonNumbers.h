#pragma once

// Number text conversions shared by the JSON reader, writer and typed reads.
// All of them use '.' as the decimal point whatever the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VeltoEngine::JsonNumbers {

// Shortest text that reads back to the same double ("1.5", "1", "1e+21").
std::string DoubleToText(double value);
std::string FloatToText(float value);

// Appends a finite number as a JSON number that reads back as a double:
// the shortest form, with ".0" added when it would otherwise read as an
// integer.
void AppendJsonDouble(std::string& out, double value);
void AppendJsonFloat(std::string& out, float value);
void AppendInt(std::string& out, int64_t value);
void AppendUnsigned(std::string& out, uint64_t value);

// Decimal integer parses: optional blanks around, an optional sign, digits.
// Out of range or any other character gives nothing.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<uint64_t> ParseUInt64(std::string_view text);

// Decimal real parses: optional blanks around, an optional sign, digits with
// an optional '.', an optional exponent. Only finite values are accepted: a
// value beyond the type's range, "inf" or "nan" gives nothing.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

}  // namespace VeltoEngine::JsonNumbers
