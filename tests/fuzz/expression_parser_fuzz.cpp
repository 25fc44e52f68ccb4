// Any text given to the expression parser: an expression or a clean
// failure; evaluation gives a value, false, or a failure with a message.

#include <cstdint>
#include <string>

#include "foundation/parsing/SimpleMathExpression.h"

using VeltoEngine::MathExpressionError;
using VeltoEngine::SimpleMathExpression;
using VeltoEngine::SimpleMathParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the options, the rest is the expression.
  const auto options = static_cast<SimpleMathParser::EParseOptions>(data[0] & 3);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const SimpleMathExpression expression(text, options);
    float result = 0;
    // Every name is a variable of value 1.5, except "fail", which no one handles.
    auto handler = [](const std::string& name, SimpleMathExpression::IValueStack& stack) {
      if (name == "fail") return false;
      const float value[] = {1.5f};
      stack.PushValues(value);
      return true;
    };
    try {
      expression.TryEvaluate(handler, result);
    } catch (const MathExpressionError&) {
    }
    try {
      expression.EvaluateForX(2.0f);
    } catch (const MathExpressionError&) {
    }
  } catch (const MathExpressionError&) {
  }
  return 0;
}
