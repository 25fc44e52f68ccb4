/*
 * Compiles an infix text into postfix order once, then runs it on a stack of floats. The
 * constructor calls CreateRpn, whose parser callbacks hold operators and brackets on a local stack
 * and send finished tokens through Append, so _rpnTokens and _rpnOps grow in step. EvaluateRpn
 * walks both by index and reports a bad shape as false, which TryEvaluate passes on and Evaluate
 * turns into an exception. The value stack is local to each run, so one compiled expression can be
 * evaluated repeatedly with different handlers.
 */
#include "foundation/parsing/SimpleMathExpression.h"

#include <cmath>

namespace VeltoEngine {

void SimpleMathExpression::ValueStack::PushValues(std::span<const float> values) {
  _values.insert(_values.end(), values.begin(), values.end());
}

bool SimpleMathExpression::ValueStack::PopValues(int32_t popCount, std::span<float> values) {
  if (popCount < 0 || _values.size() < static_cast<size_t>(popCount) || values.size() < static_cast<size_t>(popCount))
    return false;
  const size_t first = _values.size() - static_cast<size_t>(popCount);
  // Copied from the bottom up, so operands keep their written order: for 7 - 2, values[0] is 7 and
  // values[1] is 2.
  for (size_t i = 0; i < static_cast<size_t>(popCount); ++i) values[i] = _values[first + i];
  _values.resize(first);
  return true;
}

const std::array<SimpleMathExpression::Operator, 6>& SimpleMathExpression::_sOperators() {
  // A higher number binds tighter. '^' is right associative, so 2^3^2 is 2^9 = 512. '~' stands for
  // the prefix minus and binds tighter than '^', so -x^2 with x = 3 gives 9.
  static const std::array<Operator, 6> operators = {{
      {"+", 1, true},
      {"-", 1, true},
      {"*", 2, true},
      {"/", 2, true},
      {"^", 3, false},
      {"~", 4, false},
  }};
  return operators;
}

SimpleMathExpression::SimpleMathExpression(std::string expr, EParseOptions parseOptions)
    : _expr(std::move(expr)), _parseOptions(parseOptions) {
  CreateRpn();
}

const SimpleMathExpression::Operator* SimpleMathExpression::FindOperator(std::string_view str) {
  // The cached pointer refers to the static table, so it stays valid; a failed lookup leaves the
  // last hit in place.
  if (_cachedOp && _cachedOpStr == str) return _cachedOp;
  for (const Operator& op : _sOperators()) {
    if (op._str == str) {
      _cachedOpStr = op._str;
      _cachedOp = &op;
      return &op;
    }
  }
  return nullptr;
}

int32_t SimpleMathExpression::GetOperatorPrecedence(std::string_view str) {
  const Operator* op = FindOperator(str);
  return op ? op->_prec : -1;
}

bool SimpleMathExpression::IsOperatorLeftAssociative(std::string_view str) {
  const Operator* op = FindOperator(str);
  return op && op->_left;
}

SimpleMathExpression::EOp SimpleMathExpression::OpOf(std::string_view text) {
  static const std::pair<std::string_view, EOp> table[] = {
      {"+", EOp::ADD},     {"-", EOp::SUBTRACT}, {"*", EOp::MULTIPLY}, {"/", EOp::DIVIDE}, {"^", EOp::POWER},
      {"min", EOp::MIN},   {"max", EOp::MAX},    {"atan2", EOp::ATAN2}, {"~", EOp::NEGATE}, {"abs", EOp::ABS},
      {"sqrt", EOp::SQRT}, {"sin", EOp::SIN},    {"cos", EOp::COS},     {"tan", EOp::TAN},  {"asin", EOp::ASIN},
      {"acos", EOp::ACOS}, {"atan", EOp::ATAN},  {"sign", EOp::SIGN},   {"int", EOp::INT},
  };
  for (const auto& [name, op] : table)
    if (name == text) return op;
  // Variables and unknown functions are left to the handler at evaluation, and so is the "(" of an
  // unclosed bracket.
  return EOp::NAMED;
}

void SimpleMathExpression::Append(RpnToken token) {
  // The op must be chosen before the token is moved away on the next line.
  _rpnOps.push_back(token._value ? EOp::VALUE : OpOf(token._str));
  _rpnTokens.push_back(std::move(token));
}

void SimpleMathExpression::CreateRpn() {
  // Operators waiting for their right operand, with the open brackets between them. For 2+3*4 the
  // numbers go straight out, '*' stays above '+', and the final unwinding yields 2 3 4 * +.
  std::vector<Operator> stack;
  bool failed = false;
  // Markers carry precedence 10, above the table's operators, so the loops test for a marker
  // before anything else. Without that test the first operator inside a bracket would pop the
  // bracket.
  auto isMarker = [](const Operator& op) { return op._prec == OPERATOR_PRECEDENCE_OPEN_BRACKET; };

  const bool parsed = SimpleMathParser::ParseExpression(
      _expr,
      [this](std::string_view text, float value) { Append({std::string(text), value}); },
      [&](std::string_view text, int32_t arity) {
        // A callback cannot stop the parser, so after a failure the operator and close-bracket
        // callbacks do nothing and the error is raised after the parse.
        if (failed) return;
        if (arity < 0) {
          const std::string_view prefix = text == "-" ? std::string_view("~") : text;
          const Operator* op = FindOperator(prefix);
          if (!op) {
            failed = true;
            return;
          }
          // A prefix operator pops nothing, because its own operand is still to come.
          stack.push_back(*op);
          return;
        }
        const Operator* op = FindOperator(text);
        if (!op) {
          failed = true;  // tokenised, but not in the table ('%')
          return;
        }
        const int32_t p = op->_prec;
        // Operators that bind tighter, or equally and to the left, are complete and go out first:
        // a-b-c becomes a b - c -.
        while (!stack.empty() && !isMarker(stack.back()) &&
               (stack.back()._prec > p || (stack.back()._prec == p && stack.back()._left))) {
          Append({stack.back()._str, std::nullopt});
          stack.pop_back();
        }
        stack.push_back(*op);
      },
      [&](std::string_view functionName) {
        stack.push_back({functionName.empty() ? std::string("(") : std::string(functionName),
                         OPERATOR_PRECEDENCE_OPEN_BRACKET, false});
      },
      [&]() {
        if (failed) return;
        while (!stack.empty() && !isMarker(stack.back())) {
          Append({stack.back()._str, std::nullopt});
          stack.pop_back();
        }
        if (stack.empty()) {
          failed = true;  // a close bracket without an open one
          return;
        }
        // A function name goes out after its arguments and so acts as a postfix operation, while a
        // plain bracket leaves no token.
        if (stack.back()._str != "(") Append({stack.back()._str, std::nullopt});
        stack.pop_back();
      },
      [this](std::string_view name) { Append({std::string(name), std::nullopt}); },
      [&]() {
        // Completes the argument before the comma but keeps the marker for the closing bracket:
        // max(1+2,3) becomes 1 2 + 3 max.
        while (!stack.empty() && !isMarker(stack.back())) {
          Append({stack.back()._str, std::nullopt});
          stack.pop_back();
        }
      },
      nullptr, _parseOptions);

  if (!parsed || failed) throw MathExpressionError("Failed to parse expression: " + _expr);
  // Unclosed function calls complete here; an unclosed plain bracket leaves
  // a "(" token for the evaluator.
  while (!stack.empty()) {
    Append({stack.back()._str, std::nullopt});
    stack.pop_back();
  }
}

namespace {
// Truncation toward zero as the int conversion does, without its undefined
// behaviour outside the 32-bit range (there the value is truncated in
// floating point; a NaN stays a NaN).
float TruncateToInt(float v) {
  // As a float the lower literal rounds to -2147483648, so exactly that value takes the trunc
  // path, with the same result.
  if (v > -2147483649.0f && v < 2147483648.0f) return static_cast<float>(static_cast<int32_t>(v));
  return std::trunc(v);
}
}  // namespace

bool SimpleMathExpression::EvaluateRpn(const DNamedTokenHandler& namedTokenHandler, float& result) const {
  result = 0;
  ValueStack stack(_rpnTokens.size());
  std::array<float, 2> scratch{};
  for (size_t i = 0; i < _rpnTokens.size(); ++i) {
    const EOp op = _rpnOps[i];
    switch (op) {
      case EOp::VALUE: stack.Push(*_rpnTokens[i]._value); break;
      case EOp::ADD:
      case EOp::SUBTRACT:
      case EOp::MULTIPLY:
      case EOp::DIVIDE:
      case EOp::POWER:
      case EOp::MIN:
      case EOp::MAX:
      case EOp::ATAN2: {
        if (!stack.PopValues(2, scratch)) return false;
        const float a = scratch[0], b = scratch[1];
        float r = 0;
        switch (op) {
          case EOp::ADD: r = a + b; break;
          case EOp::SUBTRACT: r = a - b; break;
          case EOp::MULTIPLY: r = a * b; break;
          case EOp::DIVIDE: r = a / b; break;
          case EOp::POWER: r = std::pow(a, b); break;
          // A comparison with a NaN is false, so MIN and MAX return b when either operand is a
          // NaN.
          case EOp::MIN: r = a < b ? a : b; break;
          case EOp::MAX: r = a > b ? a : b; break;
          default: r = std::atan2(a, b); break;
        }
        stack.Push(r);
        break;
      }
      case EOp::NAMED: {
        const std::string& name = _rpnTokens[i]._str;
        // The handler gets the live stack: a variable pushes its value, a function pops its
        // arguments and pushes a result. The argument count is not passed, so a mismatch can only
        // show up as a failed pop or in the final count.
        if (!namedTokenHandler || !namedTokenHandler(name, stack)) throw MathExpressionError("Unhandled token: " + name);
        break;
      }
      default: {
        if (!stack.PopValues(1, std::span<float>(scratch.data(), 1))) return false;
        const float v = scratch[0];
        float r = 0;
        switch (op) {
          case EOp::NEGATE: r = -v; break;
          case EOp::ABS: r = std::fabs(v); break;
          case EOp::SQRT: r = std::sqrt(v); break;
          case EOp::SIN: r = std::sin(v); break;
          case EOp::COS: r = std::cos(v); break;
          case EOp::TAN: r = std::tan(v); break;
          case EOp::ASIN: r = std::asin(v); break;
          case EOp::ACOS: r = std::acos(v); break;
          case EOp::ATAN: r = std::atan(v); break;
          // Zero counts as positive and gives 1; a NaN gives -1.
          case EOp::SIGN: r = v >= 0 ? 1.0f : -1.0f; break;
          default: r = TruncateToInt(v); break;
        }
        stack.Push(r);
        break;
      }
    }
  }
  // Empty text has no tokens and fails here. So does min(1,2,3), where MIN takes only the top two
  // values and leaves 1 and 2.
  if (stack.Count() != 1) return false;
  result = stack.Top();
  return true;
}

bool SimpleMathExpression::TryEvaluate(const DNamedTokenHandler& namedTokenHandler, float& result) const {
  return EvaluateRpn(namedTokenHandler, result);
}

float SimpleMathExpression::Evaluate(const DNamedTokenHandler& namedTokenHandler) const {
  float result = 0;
  if (!EvaluateRpn(namedTokenHandler, result)) throw MathExpressionError("Failed to evaluate expression: " + _expr);
  return result;
}

float SimpleMathExpression::EvaluateForX(float x) const {
  return Evaluate([x](const std::string& name, IValueStack& valueStack) {
    if (name != "x" && name != "X") throw MathExpressionError("Unexpected variable: " + name);
    const float value[] = {x};
    valueStack.PushValues(value);
    return true;
  });
}

bool SimpleMathExpression::TryEvaluate(const std::string& expr, EParseOptions parseOptions,
                                       const DNamedTokenHandler& namedTokenHandler, float& result) {
  // The text is compiled anew on each call, and one that does not parse still raises from the
  // constructor instead of returning false.
  return SimpleMathExpression(expr, parseOptions).TryEvaluate(namedTokenHandler, result);
}

float SimpleMathExpression::Evaluate(const std::string& expr, EParseOptions parseOptions,
                                     const DNamedTokenHandler& namedTokenHandler) {
  return SimpleMathExpression(expr, parseOptions).Evaluate(namedTokenHandler);
}

float SimpleMathExpression::EvaluateForX(const std::string& expr, float x) {
  // ALGEBRA allows implicit products, so 2x^2 with x = 3 gives 2 * 9 = 18.
  return SimpleMathExpression(expr, EParseOptions::ALGEBRA).EvaluateForX(x);
}

}  // namespace VeltoEngine
