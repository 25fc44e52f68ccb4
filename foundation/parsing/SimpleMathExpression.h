#pragma once

// An arithmetic expression turned into reverse Polish notation once, at
// construction (shunting-yard with a fixed operator table), then evaluated
// on a stack of single-precision floats as often as wanted. Names it does
// not know itself go to a caller-given handler working on the value stack.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/parsing/SimpleMathParser.h"

namespace VeltoEngine {

// A text that does not parse, an evaluation that fails where a value is
// demanded, or a token nobody handles.
class MathExpressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SimpleMathExpression {
 public:
  static constexpr int32_t OPERATOR_PRECEDENCE_OPEN_BRACKET = 10;
  using EParseOptions = SimpleMathParser::EParseOptions;

  struct RpnToken {
    std::string _str;
    std::optional<float> _value;
  };

  class Operator {
   public:
    std::string _str;
    int32_t _prec = 0;
    bool _left = false;
  };

  class IValueStack {
   public:
    virtual ~IValueStack() = default;
    // The last value ends on top.
    virtual void PushValues(std::span<const float> values) = 0;
    // Pops `popCount` values, the top into values[popCount - 1]; false,
    // popping nothing, when there are too few values or slots.
    virtual bool PopValues(int32_t popCount, std::span<float> values) = 0;
  };

  class ValueStack final : public IValueStack {
   public:
    explicit ValueStack(size_t capacity) { _values.reserve(capacity); }
    void PushValues(std::span<const float> values) override;
    bool PopValues(int32_t popCount, std::span<float> values) override;
    void Push(float value) { _values.push_back(value); }
    size_t Count() const { return _values.size(); }
    float Top() const { return _values.back(); }

   private:
    std::vector<float> _values;
  };

  // (name, value stack) → whether the name was handled.
  using DNamedTokenHandler = std::function<bool(const std::string& name, IValueStack& valueStack)>;

  // Raises MathExpressionError "Failed to parse expression: " + expr.
  explicit SimpleMathExpression(std::string expr, EParseOptions parseOptions = EParseOptions::PROGRAM);

  // False and 0 for a bad shape (too few values, not exactly one left);
  // raises "Unhandled token: " for a name nobody handles.
  bool TryEvaluate(const DNamedTokenHandler& namedTokenHandler, float& result) const;
  float Evaluate(const DNamedTokenHandler& namedTokenHandler) const;
  // Answers "x" and "X"; any other name raises "Unexpected variable: ".
  float EvaluateForX(float x) const;

  static bool TryEvaluate(const std::string& expr, EParseOptions parseOptions,
                          const DNamedTokenHandler& namedTokenHandler, float& result);
  static float Evaluate(const std::string& expr, EParseOptions parseOptions,
                        const DNamedTokenHandler& namedTokenHandler);
  static float EvaluateForX(const std::string& expr, float x);

  const std::string& Expression() const { return _expr; }
  const std::vector<RpnToken>& RpnTokens() const { return _rpnTokens; }

  static const std::array<Operator, 6>& _sOperators();

 private:
  // What each RPN token does, decided once when the RPN is built.
  enum class EOp : uint8_t {
    VALUE, ADD, SUBTRACT, MULTIPLY, DIVIDE, POWER, MIN, MAX, ATAN2, NEGATE,
    ABS, SQRT, SIN, COS, TAN, ASIN, ACOS, ATAN, SIGN, INT, NAMED,
  };

  void CreateRpn();
  bool EvaluateRpn(const DNamedTokenHandler& namedTokenHandler, float& result) const;
  const Operator* FindOperator(std::string_view str);
  bool IsOperator(std::string_view str) { return FindOperator(str) != nullptr; }
  int32_t GetOperatorPrecedence(std::string_view str);
  bool IsOperatorLeftAssociative(std::string_view str);
  void Append(RpnToken token);
  static EOp OpOf(std::string_view text);

  std::string _expr;
  EParseOptions _parseOptions;
  std::vector<RpnToken> _rpnTokens;
  std::vector<EOp> _rpnOps;  // one per token
  std::string _cachedOpStr;
  const Operator* _cachedOp = nullptr;
};

}  // namespace VeltoEngine
