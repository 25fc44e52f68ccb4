/*
 * Converts between numbers and their text with std::to_chars and std::from_chars, which ignore the
 * process locale. The integer parses share SplitInteger, which yields a sign and an unsigned
 * magnitude, and each then checks that pair against its own range. The real parses and the writers
 * are thin wrappers over templates, so float and double follow the same path. A parse that fails
 * returns an empty optional and does not throw.
 */
#include "foundation/json/JsonNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/text/AsciiText.h"

namespace VeltoEngine::JsonNumbers {

namespace {
using engine::text::Trim;

// Sign and magnitude of a decimal integer text; nothing on any other form or
// when the magnitude does not fit 64 bits.
bool SplitInteger(std::string_view text, bool& negative, uint64_t& magnitude) {
  text = Trim(text);
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tests for overflow before multiplying. With digit 5 a magnitude of 1844674407370955161 still
    // passes and gives exactly 2^64 - 1; with digit 6 the bound drops by one and the text is
    // refused.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  return true;
}

template <typename T>
std::optional<T> ParseReal(std::string_view text) {
  text = Trim(text);
  // std::from_chars takes no leading '+', so it is removed here. A '-' behind it must be refused
  // by hand, or "+-1" would read as -1.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // Only digits, one sign, '.', and an exponent: no "inf", "nan" or hex.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return std::nullopt;
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The end pointer check refuses text that is numeric only at its start: "1.5.2" stops after
  // "1.5", and "1e" stops after "1".
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The overload for T decides what is shortest: 0.1f gives "0.1", where the same value widened to
// double would need many more digits.
template <typename T>
std::string ShortestText(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <typename T>
void AppendJsonReal(std::string& out, T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
  // A '.' or an exponent already makes the reader take the number as a double. So 1.5 and 1e+21
  // stay as they are, while 1 becomes "1.0".
  for (const char* p = buffer; p != result.ptr; ++p)
    if (*p == '.' || *p == 'e' || *p == 'E') return;
  out.append(".0");
}
}  // namespace

std::string DoubleToText(double value) { return ShortestText(value); }
std::string FloatToText(float value) { return ShortestText(value); }

void AppendJsonDouble(std::string& out, double value) { AppendJsonReal(out, value); }
void AppendJsonFloat(std::string& out, float value) { AppendJsonReal(out, value); }

void AppendInt(std::string& out, int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendUnsigned(std::string& out, uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  const std::optional<int64_t> wide = ParseInt64(text);
  // Parsing in 64 bits first leaves only a range check: "2147483648" parses there but is refused
  // here.
  if (!wide || *wide < std::numeric_limits<int32_t>::min() || *wide > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*wide);
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  bool negative = false;
  uint64_t magnitude = 0;
  if (!SplitInteger(text, negative, magnitude)) return std::nullopt;
  constexpr uint64_t LIMIT = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (negative) {
    // The negative side reaches one further than the positive: "-9223372036854775808" is accepted,
    // the same digits without the sign are not.
    if (magnitude > LIMIT + 1) return std::nullopt;
    // Negate in unsigned arithmetic: -2^63 has no positive counterpart.
    return static_cast<int64_t>(~magnitude + 1);
  }
  if (magnitude > LIMIT) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

std::optional<uint64_t> ParseUInt64(std::string_view text) {
  bool negative = false;
  uint64_t magnitude = 0;
  if (!SplitInteger(text, negative, magnitude)) return std::nullopt;
  // "-0" passes as 0; any other negative number has no unsigned value.
  if (negative && magnitude != 0) return std::nullopt;
  return magnitude;
}

std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseReal<float>(text); }

}  // namespace VeltoEngine::JsonNumbers
