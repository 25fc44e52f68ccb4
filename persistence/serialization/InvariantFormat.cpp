/*
 * Turns integers, reals, booleans and date-times into fixed texts and reads them back, answering
 * an empty optional when a text does not match as a whole. Integer texts are split into sign and
 * digits before conversion, so the range checks work on an unsigned magnitude. Real texts are
 * first reduced to a bare mantissa and exponent, which the standard converter then reads, and the
 * sign is applied last. Date-times are read field by field with a moving index, and the calendar
 * check is left to DateTime. The functions share no state and can be called in any order.
 */
#include "persistence/serialization/InvariantFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/text/AsciiText.h"

namespace VeltoEngine::InvariantFormat {

namespace {

using engine::text::EqualsIgnoreCase;
using engine::text::IsAsciiWhiteSpace;
using engine::text::Trim;

// A plain range test also works for the negative char values that UTF-8 bytes can have, where
// std::isdigit would be undefined.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits an integer-style text into its sign and its digits.
bool SplitInteger(std::string_view text, bool& negative, std::string_view& digits) {
  // Only this local view is trimmed. The digits handed back still point into the caller's
  // characters and must not outlive them.
  text = Trim(text);
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches blank text as well as a lone sign such as "-".
  if (text.empty()) return false;
  // White space between sign and digits fails here, so "- 5" is rejected.
  for (char c : text)
    if (!IsDigit(c)) return false;
  digits = text;
  return true;
}

// Fails on overflow: 18446744073709551615 is the largest value accepted and 18446744073709551616
// gives none. Comparing the end pointer makes sure the whole text was used.
std::optional<uint64_t> ParseDigits(std::string_view digits) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

const std::string_view CURRENCY_SIGN = "\xC2\xA4";  // U+00A4 in UTF-8

// A number text of any style reduced to a sign and a plain mantissa with
// optional exponent ("1234.5E-3"), or to one of the symbols.
struct CleanNumber {
  enum Kind { NUMBER, NOT_A_NUMBER, INFINITE } kind = NUMBER;
  // Kept apart from the mantissa, which never carries a sign of its own.
  bool negative = false;
  std::string plain;
  int decimalMagnitude = 0;  // roughly log10 of the value, for out-of-range results
};

// Removes at most one sign, trying the front first, and leaves the text alone when there is none.
// With a sign at both ends the rear one stays, and Clean then rejects the text.
bool StripCurrency(std::string_view& text) {
  if (text.starts_with(CURRENCY_SIGN)) {
    text.remove_prefix(CURRENCY_SIGN.size());
    text = Trim(text);
    return true;
  }
  if (text.ends_with(CURRENCY_SIGN)) {
    text.remove_suffix(CURRENCY_SIGN.size());
    text = Trim(text);
    return true;
  }
  return false;
}

std::optional<CleanNumber> Clean(std::string_view text) {
  CleanNumber out;
  text = Trim(text);
  // The symbols are matched before any sign, currency or parentheses are removed, so "(Infinity)"
  // and "+NaN" fail later for having no digits.
  if (EqualsIgnoreCase(text, "NaN")) {
    out.kind = CleanNumber::NOT_A_NUMBER;
    return out;
  }
  if (EqualsIgnoreCase(text, "Infinity") || EqualsIgnoreCase(text, "+Infinity") ||
      EqualsIgnoreCase(text, "-Infinity")) {
    out.kind = CleanNumber::INFINITE;
    out.negative = text.front() == '-';
    return out;
  }
  bool parenthesised = false;
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    parenthesised = true;
    text = Trim(text.substr(1, text.size() - 2));
  }
  // Currency is tried before and after the number's sign is taken, so the currency sign may stand
  // on either side of it: both "¤-5" and "-¤5" read as -5.
  bool hadCurrency = StripCurrency(text);
  bool hasSign = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    hasSign = true;
    out.negative = text.front() == '-';
    text = Trim(text.substr(1));
  } else if (!text.empty() && (text.back() == '+' || text.back() == '-')) {
    hasSign = true;
    out.negative = text.back() == '-';
    text = Trim(text.substr(0, text.size() - 1));
  }
  if (!hadCurrency) hadCurrency = StripCurrency(text);
  if (parenthesised) {
    // Parentheses already mean negative, so "(5)" reads as -5 while "(-5)" is rejected.
    if (hasSign) return std::nullopt;
    out.negative = true;
  }
  // Integer part (digits and group separators), fraction, exponent.
  size_t i = 0;
  int integerDigits = 0, leadingZeros = 0, fractionZeros = 0;
  bool seenNonZero = false;
  // Group separators are dropped without checking their spacing, so "1,234" and "12,34" both read
  // as 1234. A comma after the decimal point ends the scan and fails.
  while (i < text.size() && (IsDigit(text[i]) || text[i] == ',')) {
    if (text[i] != ',') {
      out.plain.push_back(text[i]);
      ++integerDigits;
      if (text[i] != '0') seenNonZero = true;
      if (!seenNonZero) ++leadingZeros;
    }
    ++i;
  }
  int fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    out.plain.push_back('.');
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      out.plain.push_back(text[i]);
      ++fractionDigits;
      if (text[i] != '0') seenNonZero = true;
      // Counts only zeros ahead of the first non-zero digit of the number: "0.05" gives 1.
      if (!seenNonZero) ++fractionZeros;
      ++i;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (integerDigits + fractionDigits == 0) return std::nullopt;
  int exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    out.plain.push_back('e');
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      out.plain.push_back(text[i]);
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
      out.plain.push_back(text[i]);
      // The cap keeps the int from overflowing on absurdly long exponents. The mantissa text still
      // receives every digit, so only the magnitude estimate is affected.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == start) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  // "1234.5E-3" gives 4 - 3 = 1. "0.00012" has no significant integer digit, so its three fraction
  // zeros give -3. Only the sign matters to ParseReal, and only for results out of range.
  out.decimalMagnitude = (integerDigits - leadingZeros > 0 ? integerDigits - leadingZeros : -fractionZeros) + exponent;
  return out;
}

template <typename T>
std::optional<T> ParseReal(std::string_view text) {
  const std::optional<CleanNumber> clean = Clean(text);
  if (!clean) return std::nullopt;
  if (clean->kind == CleanNumber::NOT_A_NUMBER) return std::numeric_limits<T>::quiet_NaN();
  if (clean->kind == CleanNumber::INFINITE)
    return clean->negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
  T value = 0;
  const char* begin = clean->plain.data();
  const char* end = begin + clean->plain.size();
  const auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  // Must come before the range test: from_chars reports the end of the matched text even when the
  // value is out of range, so trailing characters are still noticed.
  if (stop != end) return std::nullopt;
  // from_chars leaves the value unset here, so the magnitude picks the result. For a double,
  // "1e400" has 401 and becomes infinity; "1e-400" has -399 and becomes zero.
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as zero; too large as infinity, as a wide parse would.
    value = clean->decimalMagnitude > 0 ? std::numeric_limits<T>::infinity() : T(0);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  // Negating last keeps the sign of zero and of infinity, so "-0" reads as negative zero.
  return clean->negative ? -value : value;
}

template <typename T>
std::string FormatReal(T value) {
  // Handled first because to_chars would write "inf", which Clean does not recognise.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

// The width is a minimum: 7 at width 2 gives "07", while a longer number is written whole.
void AppendPadded(std::string& out, int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  out += buffer;
}

// Reads 1..maxDigits digits at `i`.
bool ReadNumber(std::string_view text, size_t& i, int minDigits, int maxDigits, int& value) {
  // The index moves past the digits read even on failure, so callers give up instead of trying
  // again. Digits beyond the maximum are left for the caller's next check: "123/" reads 12, then
  // fails on the "3".
  value = 0;
  int digits = 0;
  while (i < text.size() && IsDigit(text[i]) && digits < maxDigits) {
    value = value * 10 + (text[i] - '0');
    ++digits;
    ++i;
  }
  return digits >= minDigits;
}

}  // namespace

std::string FormatInt64(int64_t value) { return std::to_string(value); }
std::string FormatUInt64(uint64_t value) { return std::to_string(value); }
std::string FormatInt32(int32_t value) { return std::to_string(value); }

std::optional<int64_t> ParseInt64(std::string_view text) {
  bool negative = false;
  std::string_view digits;
  if (!SplitInteger(text, negative, digits)) return std::nullopt;
  const std::optional<uint64_t> magnitude = ParseDigits(digits);
  if (!magnitude) return std::nullopt;
  constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (!negative) {
    if (*magnitude > maxPositive) return std::nullopt;
    return static_cast<int64_t>(*magnitude);
  }
  // A negative magnitude may be one larger than a positive one. 9223372036854775808 is returned as
  // the minimum directly, because it does not fit int64_t before negation.
  if (*magnitude > maxPositive + 1) return std::nullopt;
  if (*magnitude == maxPositive + 1) return std::numeric_limits<int64_t>::min();
  return -static_cast<int64_t>(*magnitude);
}

std::optional<uint64_t> ParseUInt64(std::string_view text) {
  bool negative = false;
  std::string_view digits;
  if (!SplitInteger(text, negative, digits)) return std::nullopt;
  const std::optional<uint64_t> magnitude = ParseDigits(digits);
  // "-0" is accepted as zero; any other negative number fails.
  if (!magnitude || (negative && *magnitude != 0)) return std::nullopt;
  return magnitude;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  // Parsing wide first lets a plain comparison catch overflow: 2147483648 fits 64 bits but fails
  // here.
  const std::optional<int64_t> wide = ParseInt64(text);
  if (!wide || *wide < std::numeric_limits<int32_t>::min() || *wide > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*wide);
}

std::string FormatDouble(double value) { return FormatReal(value); }
std::string FormatFloat(float value) { return FormatReal(value); }

// A finite text beyond the double range reads as infinity here, whereas ParseFloat refuses one
// beyond its own range.
std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text); }

std::optional<float> ParseFloat(std::string_view text) {
  const std::optional<float> value = ParseReal<float>(text);
  // A finite text that only reads as infinity does not fit a float.
  if (value && std::isinf(*value)) {
    // Cleaning again tells a written "Infinity", which is kept, from a number such as "1e39" that
    // overflowed.
    const std::optional<CleanNumber> clean = Clean(text);
    if (clean && clean->kind == CleanNumber::NUMBER) return std::nullopt;
  }
  return value;
}

std::string FormatDate(const DateTime& value) {
  std::string out;
  AppendPadded(out, value.Month(), 2);
  out += '/';
  AppendPadded(out, value.Day(), 2);
  out += '/';
  // ParseDateTime insists on four year digits, so year 99 has to be written "0099" to read back.
  AppendPadded(out, value.Year(), 4);
  return out;
}

std::string FormatDateTime(const DateTime& value) {
  std::string out = FormatDate(value);
  out += ' ';
  AppendPadded(out, value.Hour(), 2);
  out += ':';
  AppendPadded(out, value.Minute(), 2);
  out += ':';
  AppendPadded(out, value.Second(), 2);
  return out;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
  text = Trim(text);
  size_t i = 0;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  int64_t fraction = 0;
  // The bounds test must precede the character test, which also steps over the slash.
  if (!ReadNumber(text, i, 1, 2, month) || i >= text.size() || text[i++] != '/') return std::nullopt;
  if (!ReadNumber(text, i, 1, 2, day) || i >= text.size() || text[i++] != '/') return std::nullopt;
  const size_t yearStart = i;
  if (!ReadNumber(text, i, 4, 4, year) || i - yearStart != 4) return std::nullopt;
  if (i < text.size()) {
    // A fifth year digit ends up here and fails, as it is not white space.
    if (!IsAsciiWhiteSpace(text[i])) return std::nullopt;
    while (i < text.size() && IsAsciiWhiteSpace(text[i])) ++i;
    if (!ReadNumber(text, i, 1, 2, hour) || i >= text.size() || text[i++] != ':') return std::nullopt;
    if (!ReadNumber(text, i, 2, 2, minute)) return std::nullopt;
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (!ReadNumber(text, i, 2, 2, second)) return std::nullopt;
      if (i < text.size() && text[i] == '.') {
        ++i;
        int digits = 0;
        while (i < text.size() && IsDigit(text[i]) && digits < 7) {
          fraction = fraction * 10 + (text[i] - '0');
          ++digits;
          ++i;
        }
        if (digits == 0) return std::nullopt;
        // Scales to seven places, so ".5" becomes 5000000. An eighth digit is left unread and
        // fails the length check below.
        for (; digits < 7; ++digits) fraction *= 10;
      }
    }
    if (i != text.size()) return std::nullopt;
  }
  DateTime out;
  // The fields have only been checked for digit counts so far; a month of 13 gets this far and is
  // for TryMake to judge.
  if (!DateTime::TryMake(year, month, day, hour, minute, second, fraction, EDateTimeKind::UNSPECIFIED, out))
    return std::nullopt;
  return out;
}

std::string FormatBool(bool value) { return value ? "True" : "False"; }

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  if (EqualsIgnoreCase(text, "True")) return true;
  if (EqualsIgnoreCase(text, "False")) return false;
  return std::nullopt;
}

}  // namespace VeltoEngine::InvariantFormat
