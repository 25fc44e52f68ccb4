#pragma once

// A callback-driven tokenizer for arithmetic expressions: it walks the text
// once and reports numbers, operators, brackets, function calls, variables,
// argument separators and the end. Numbers are read with '.' as the decimal
// point whatever the locale.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VeltoEngine {

class SimpleMathParser {
 public:
  enum class EParseOptions : int32_t {
    NONE = 0,
    IMPLICIT_MULTIPLICATION = 1,
    SINGLE_LETTER_VARIABLES = 2,
    ALGEBRA = 3,
    PROGRAM = 0,
  };

  using DOnNumber = std::function<void(std::string_view text, float value)>;
  // arity 0 for an infix operator, -1 for the prefix minus
  using DOnOperator = std::function<void(std::string_view text, int32_t arity)>;
  // the function name, or empty for a plain bracket
  using DOnOpenParenthesis = std::function<void(std::string_view functionName)>;
  using DOnCloseParenthesis = std::function<void()>;
  using DOnVariable = std::function<void(std::string_view name)>;
  using DOnSeparator = std::function<void()>;
  using DOnEnd = std::function<void(int32_t endPosition)>;

  // True when the whole text was read. A text holding a space loses all its
  // white space first; otherwise white space stops the parse. Empty
  // callbacks are skipped.
  static bool ParseExpression(std::string_view expr, const DOnNumber& onNumber, const DOnOperator& onOperator,
                              const DOnOpenParenthesis& onOpenParenthesis,
                              const DOnCloseParenthesis& onCloseParenthesis, const DOnVariable& onVariable,
                              const DOnSeparator& onSeparator, const DOnEnd& onEnd, EParseOptions parseOptions);

  // An optional '-', then digits and at most one '.', at least one digit.
  // Beyond the float range the value is an infinity (or a zero).
  static bool IsNumber(std::string_view str, int32_t start, int32_t& length, float& value);
  static bool IsOperator(std::string_view str, int32_t start, bool isExpectingInfixOrPostfix, int32_t& length,
                         int32_t& arity);
  static bool IsName(std::string_view str, int32_t start, int32_t& length, std::string_view& name, bool& isFunction,
                     EParseOptions options);

  static bool HasOption(EParseOptions options, EParseOptions flag) {
    return (static_cast<int32_t>(options) & static_cast<int32_t>(flag)) != 0;
  }
};

}  // namespace VeltoEngine
