/*
 * Reads the text from left to right with one piece of state: whether an operand or an operator is
 * due next. ParseExpression asks IsNumber, IsName and IsOperator about the current position,
 * reports what they find through a callback and advances by the length they return. These helpers
 * keep no state and reset their outputs before testing. Brackets are not matched and a text ending
 * in an operator is accepted, so such checks fall to the owner of the callbacks.
 */
#include "foundation/parsing/SimpleMathParser.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace VeltoEngine {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Every run of white space removed.
std::string WithoutWhiteSpace(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (!IsWhiteSpace(c)) result.push_back(c);
  return result;
}
}  // namespace

bool SimpleMathParser::IsNumber(std::string_view str, int32_t start, int32_t& length, float& value) {
  length = 0;
  value = 0;
  const auto n = static_cast<int32_t>(str.size());
  if (start < 0 || start >= n) return false;
  int32_t pos = start;
  // The sign belongs to the number here. ParseExpression tries operators first where one is due,
  // so 3-2 subtracts, while 3*-2 reads the number -2 and -2^2 raises -2 to the power.
  const bool negative = str[static_cast<size_t>(pos)] == '-';
  if (negative) ++pos;
  bool seenPoint = false;
  bool seenDigit = false;
  bool nonZeroBeforePoint = false;
  for (; pos < n; ++pos) {
    const char c = str[static_cast<size_t>(pos)];
    if (IsDigit(c)) {
      seenDigit = true;
      if (!seenPoint && c != '0') nonZeroBeforePoint = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      // A second point ends the number: 1.2.3 gives 1.2 with length 3. An exponent is not read
      // either, so 2e3 stops after the 2.
      break;
    }
  }
  // A lone '-' is refused here, which lets -x go on to the prefix operator.
  if (!seenDigit) return false;
  const char* first = str.data() + start;
  const char* last = str.data() + pos;
  const auto result = std::from_chars(first, last, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large with a digit before the point, else too small.
    const float magnitude = nonZeroBeforePoint ? std::numeric_limits<float>::infinity() : 0.0f;
    value = negative ? -magnitude : magnitude;
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  length = pos - start;
  return true;
}

bool SimpleMathParser::IsOperator(std::string_view str, int32_t start, bool isExpectingInfixOrPostfix,
                                  int32_t& length, int32_t& arity) {
  length = 0;
  arity = 0;
  if (start < 0 || start >= static_cast<int32_t>(str.size())) return false;
  const char c = str[static_cast<size_t>(start)];
  if (isExpectingInfixOrPostfix) {
    // arity keeps the 0 set above, which marks an infix operator.
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '%') {
      length = 1;
      return true;
    }
    return false;
  }
  // Minus is the only prefix operator, so a text starting with '+' stops the parse.
  if (c == '-') {
    length = 1;
    arity = -1;
    return true;
  }
  return false;
}

bool SimpleMathParser::IsName(std::string_view str, int32_t start, int32_t& length, std::string_view& name,
                              bool& isFunction, EParseOptions options) {
  length = 0;
  name = {};
  isFunction = false;
  const auto n = static_cast<int32_t>(str.size());
  if (start < 0 || start >= n) return false;
  const bool singleLetters = HasOption(options, EParseOptions::SINGLE_LETTER_VARIABLES);
  const char first = str[static_cast<size_t>(start)];
  // With single-letter variables a name cannot start with an underscore.
  if (!IsLetter(first) && (first != '_' || singleLetters)) return false;
  int32_t pos = start + 1;
  while (pos < n) {
    const char c = str[static_cast<size_t>(pos)];
    if (!IsLetter(c) && !IsDigit(c) && c != '_') break;
    ++pos;
  }
  length = pos - start;
  // Only a bracket directly after the name makes a function. It is not counted in length, so the
  // caller skips one character more.
  isFunction = pos < n && str[static_cast<size_t>(pos)] == '(';
  if (singleLetters) {
    // Only the first letter is taken and the rest is read on later passes: with ALGEBRA, ab
    // becomes a * b and x2 becomes x * 2.
    if (length > 1 && !isFunction) {
      length = 1;  // a run of letters is a run of one-letter variables
    } else if (length == 1 && isFunction && HasOption(options, EParseOptions::IMPLICIT_MULTIPLICATION)) {
      isFunction = false;  // x(...) multiplies
    }
  }
  name = str.substr(static_cast<size_t>(start), static_cast<size_t>(length));
  return true;
}

bool SimpleMathParser::ParseExpression(std::string_view expr, const DOnNumber& onNumber, const DOnOperator& onOperator,
                                       const DOnOpenParenthesis& onOpenParenthesis,
                                       const DOnCloseParenthesis& onCloseParenthesis, const DOnVariable& onVariable,
                                       const DOnSeparator& onSeparator, const DOnEnd& onEnd,
                                       EParseOptions parseOptions) {
  // Declared outside the block because expr and the views handed to the callbacks may point into
  // it. Those views end with this call, so a callback that keeps a text must copy it.
  std::string stripped;
  if (expr.find(' ') != std::string_view::npos) {
    stripped = WithoutWhiteSpace(expr);
    expr = stripped;
  }
  // Each return goes through here, so onEnd runs once per parse, on failure too. The position
  // counts characters of the stripped text when white space was removed.
  auto end = [&onEnd](int32_t position, bool complete) {
    if (onEnd) onEnd(position);
    return complete;
  };
  // Positions are int32_t, so a longer text is refused before the size is narrowed.
  if (expr.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return end(0, false);
  const auto n = static_cast<int32_t>(expr.size());
  if (n == 0) return end(0, true);
  const bool implicitMultiplication = HasOption(parseOptions, EParseOptions::IMPLICIT_MULTIPLICATION);

  int32_t pos = 0;
  bool expectingOperator = false;
  while (pos < n) {
    const char c = expr[static_cast<size_t>(pos)];
    int32_t length = 0;
    float value = 0;
    std::string_view name;
    bool isFunction = false;
    int32_t arity = 0;
    if (!expectingOperator) {
      if (IsNumber(expr, pos, length, value)) {
        if (onNumber) onNumber(expr.substr(static_cast<size_t>(pos), static_cast<size_t>(length)), value);
        pos += length;
        expectingOperator = true;
      } else if (IsName(expr, pos, length, name, isFunction, parseOptions)) {
        if (isFunction) {
          // An operand is still due after an open bracket, so empty brackets as in f() stop the
          // parse at the ')'.
          if (onOpenParenthesis) onOpenParenthesis(name);
          pos += length + 1;  // the name and its bracket
        } else {
          if (onVariable) onVariable(name);
          pos += length;
          expectingOperator = true;
        }
      } else if (c == '(') {
        if (onOpenParenthesis) onOpenParenthesis(std::string_view());
        ++pos;
      } else if (IsOperator(expr, pos, false, length, arity)) {
        if (onOperator) onOperator(expr.substr(static_cast<size_t>(pos), static_cast<size_t>(length)), arity);
        // An operand is still due, so prefix signs can repeat: --x reports two of them.
        pos += length;
      } else {
        return end(pos, false);
      }
    } else {
      if (IsOperator(expr, pos, true, length, arity)) {
        if (onOperator) onOperator(expr.substr(static_cast<size_t>(pos), static_cast<size_t>(length)), arity);
        pos += length;
        expectingOperator = false;
      } else if (c == ')') {
        if (onCloseParenthesis) onCloseParenthesis();
        // A closed bracket counts as a finished operand, so an operator, a comma or another ')'
        // may follow.
        ++pos;
      } else if (c == ',') {
        if (onSeparator) onSeparator();
        ++pos;
        expectingOperator = false;
      } else if (implicitMultiplication &&
                 (IsNumber(expr, pos, length, value) || IsName(expr, pos, length, name, isFunction, parseOptions) ||
                  c == '(')) {
        // Nothing is consumed here: the next pass reads the same position as an operand, so 2x
        // reports 2, '*' and x. Operators were tried first, so a '-' is not taken for the start of
        // a negative factor.
        if (onOperator) onOperator("*", 0);
        expectingOperator = false;
      } else {
        return end(pos, false);
      }
    }
  }
  return end(pos, true);
}

}  // namespace VeltoEngine
