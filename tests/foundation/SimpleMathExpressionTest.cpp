// The expression parser: the documented cases, failures with their exact
// messages, and generated expressions checked against an independent tree
// evaluator written here.

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/parsing/SimpleMathExpression.h"

namespace {

using VeltoEngine::MathExpressionError;
using VeltoEngine::SimpleMathExpression;
using VeltoEngine::SimpleMathParser;
using Options = SimpleMathParser::EParseOptions;

// Passes no handler for unknown names, so these tests see the built-in functions alone and a
// foreign name raises an error.
float Eval(const std::string& expr, Options options = Options::PROGRAM) {
  return SimpleMathExpression::Evaluate(expr, options, nullptr);
}

// Turns an expected failure into text that can be compared. Other exception types are not caught
// and fail the calling test, and the last return makes a missing error visible.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const MathExpressionError& e) {
    return e.what();
  }
  return "(nothing raised)";
}

TEST(SimpleMathExpressionTest, PrecedenceAndAssociativity) {
  struct Case {
    const char* expr;
    float value;
  };
  // Powers group from the right, so 2^3^2 is 2^9 = 512, while 2-3-4 groups from the left and gives
  // -5. The sign of 0 counts as 1, int cuts towards zero, and 3,4,min works because the comma
  // merely separates values.
  const Case cases[] = {
      {"1+2*3", 7},    {"(1+2)*3", 9},   {"2-3-4", -5},  {"8/2/2", 2},     {"2^3^2", 512},
      {"2*-3", -6},    {"3--2", 5},      {"-(1+2)^2", 9}, {"2^-1", 0.5f},   {"max(1,2)*3", 6},
      {".5+1.", 1.5f}, {"1 + 2 * 3", 7}, {"min(3,4)", 3}, {"sign(0)", 1},   {"sign(-0.5)", -1},
      {"int(-2.7)", -2}, {"int(2.7)", 2}, {"abs(-3)", 3}, {"sqrt(16)", 4},  {"3,4,min", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(Eval(c.expr), c.value);
  }
  // The minus in front of digits belongs to the number, and the unary minus
  // binds tighter than the power.
  EXPECT_EQ(Eval("-2^2"), 4);
  // With x = 3 the unary minus acts first and (-3)^2 is 9. In the next line the minus has a left
  // operand, so it is a subtraction and the result is 0 - 9.
  EXPECT_EQ(SimpleMathExpression::EvaluateForX("-x^2", 3), 9);
  EXPECT_EQ(SimpleMathExpression::EvaluateForX("0-x^2", 3), -9);
}

TEST(SimpleMathExpressionTest, BuiltInFunctions) {
  // The arguments go in the order y, x, so (1, 0) points straight up and gives a quarter turn.
  EXPECT_FLOAT_EQ(Eval("atan2(1,0)"), 1.5707964f);
  EXPECT_FLOAT_EQ(Eval("atan2(0,-1)"), 3.1415927f);
  EXPECT_EQ(Eval("sin(0)"), 0);
  EXPECT_EQ(Eval("cos(0)"), 1);
  EXPECT_FLOAT_EQ(Eval("tan(1)"), std::tan(1.0f));
  EXPECT_FLOAT_EQ(Eval("asin(1)") * 2, 3.1415927f);
  EXPECT_EQ(Eval("acos(1)"), 0);
  EXPECT_FLOAT_EQ(Eval("atan(1)") * 4, 3.1415927f);
  // Division by zero and the root of a negative number are values here, not errors: they follow
  // float arithmetic to infinity and NaN.
  EXPECT_TRUE(std::isinf(Eval("1/0")));
  EXPECT_TRUE(std::isnan(Eval("sqrt(-1)")));
}

TEST(SimpleMathExpressionTest, IntIsDefinedForEveryValue) {
  EXPECT_EQ(Eval("int(-0.5)"), 0);
  // Cutting -0.5 towards zero naturally gives -0, which compares equal to 0, so the sign bit is
  // checked separately.
  EXPECT_FALSE(std::signbit(Eval("int(-0.5)")));
  // This lies above 2147483647, the limit of a 32-bit int, so a plain cast to int would be
  // undefined. A float holds the number exactly.
  EXPECT_EQ(Eval("int(3000000000)"), 3000000000.0f);
  EXPECT_EQ(Eval("int(-3000000000.5)"), -3000000000.0f);
  EXPECT_TRUE(std::isinf(Eval("int(1/0)")));
  EXPECT_TRUE(std::isnan(Eval("int(sqrt(-1))")));
  EXPECT_TRUE(std::isinf(Eval("int(1" + std::string(50, '0') + ")")));  // beyond float: infinity
}

TEST(SimpleMathExpressionTest, AlgebraMultipliesImplicitlyAndSplitsLetters) {
  // Algebra mode puts a multiplication between neighbours: xx is 3 * 3, and 2.5.3 reads as 2.5
  // times .3, which is 0.75. The power still comes first, so 3x^2 is 3 * 9.
  for (const auto& [expr, value] : std::vector<std::pair<std::string, float>>{
           {"2x", 6}, {"x(x+1)", 12}, {"2(x)", 6}, {"xx", 9}, {"2.5.3", 0.75f}, {"3x^2", 27}}) {
    SCOPED_TRACE(expr);
    EXPECT_EQ(SimpleMathExpression::EvaluateForX(expr, 3), value);
  }
  EXPECT_EQ(MessageOf([] { Eval("2.5.3"); }), "Failed to parse expression: 2.5.3");
  // Exponent notation is not read as a number. Program mode rejects the text, while algebra mode
  // splits it into 1, e and 5 and fails later, at the unknown e.
  EXPECT_EQ(MessageOf([] { Eval("1e5"); }), "Failed to parse expression: 1e5");
  EXPECT_EQ(MessageOf([] { SimpleMathExpression::EvaluateForX("1e5", 2); }), "Unexpected variable: e");
  EXPECT_EQ(MessageOf([] { SimpleMathExpression::Evaluate("1e5", Options::ALGEBRA, nullptr); }), "Unhandled token: e");
}

TEST(SimpleMathExpressionTest, FailuresCarryTheirMessages) {
  EXPECT_EQ(MessageOf([] { Eval(""); }), "Failed to evaluate expression: ");
  // Starts away from 0 to show that a failed attempt overwrites the result with 0 and does not
  // leave it alone.
  float r = 5;
  EXPECT_FALSE(SimpleMathExpression::TryEvaluate("", Options::PROGRAM, nullptr, r));
  EXPECT_EQ(r, 0);
  // Two values remain at the end where exactly one is required. In the next line the plus lacks an
  // operand.
  EXPECT_FALSE(SimpleMathExpression::TryEvaluate("1,2", Options::PROGRAM, nullptr, r));
  EXPECT_FALSE(SimpleMathExpression::TryEvaluate("2+", Options::PROGRAM, nullptr, r));
  EXPECT_EQ(MessageOf([] { SimpleMathExpression e("f()"); }), "Failed to parse expression: f()");
  EXPECT_EQ(MessageOf([] { SimpleMathExpression e("3%2"); }), "Failed to parse expression: 3%2");
  EXPECT_EQ(MessageOf([] { SimpleMathExpression e("1+2)"); }), "Failed to parse expression: 1+2)");
  // Tabs are stripped together with spaces, and only when the text holds at least one space. This
  // one has none and fails; the next has one and passes.
  EXPECT_EQ(MessageOf([] { SimpleMathExpression e("1+\t2"); }), "Failed to parse expression: 1+\t2");
  EXPECT_EQ(MessageOf([] { SimpleMathExpression e("1 +\t2"); }), "(nothing raised)");
  EXPECT_EQ(Eval("sin(0"), 0);  // an unclosed call completes
  // Unlike an open function call, a plain open bracket stays among the tokens and is reported when
  // evaluated.
  EXPECT_EQ(MessageOf([] { Eval("(1+2"); }), "Unhandled token: (");
  EXPECT_EQ(MessageOf([] { SimpleMathExpression::EvaluateForX("y", 1); }), "Unexpected variable: y");
  EXPECT_EQ(SimpleMathExpression::EvaluateForX("X*2", 4), 8);
}

TEST(SimpleMathExpressionTest, UnknownNamesGoToTheHandler) {
  std::vector<std::string> names;
  // Receives the name as written and works on the value stack itself: it pops its arguments,
  // pushes its results and returns false to refuse the name.
  auto handler = [&](const std::string& name, SimpleMathExpression::IValueStack& stack) {
    names.push_back(name);
    if (name == "SIN") {
      float v[1];
      if (!stack.PopValues(1, v)) return false;
      const float r[] = {v[0] + 100};
      stack.PushValues(r);
      return true;
    }
    if (name == "pair") {
      // Pushing two values is allowed at this point. Whether the whole expression ends with a
      // single value is checked at the end.
      const float r[] = {1, 2};
      stack.PushValues(r);
      return true;
    }
    return false;
  };
  // Function names are case sensitive, so SIN goes to the handler, which turns the 0 into 100.
  EXPECT_EQ(SimpleMathExpression::Evaluate("SIN(0)", Options::PROGRAM, handler), 100);  // not the sine
  float r = 0;
  EXPECT_FALSE(SimpleMathExpression::TryEvaluate("pair-0", Options::PROGRAM, handler, r));  // 1 2 0 - : two left
  EXPECT_EQ(r, 0);
  // Parsing accepts the unknown name, because names are resolved at evaluation. One parsed object
  // can therefore be tried with a handler and then without one.
  SimpleMathExpression e("pair+pair", Options::PROGRAM);
  EXPECT_FALSE(e.TryEvaluate(handler, r));  // 1 2 + 1 2 ... leaves two values
  EXPECT_EQ(MessageOf([&] { e.Evaluate(nullptr); }), "Unhandled token: pair");
  EXPECT_EQ(names.front(), "SIN");
}

TEST(SimpleMathExpressionTest, ValueStackPopsTopIntoTheLastSlot) {
  SimpleMathExpression::ValueStack stack(4);
  const float in[] = {1, 2, 3};
  stack.PushValues(in);
  float out[2] = {0, 0};
  // A refused pop must take nothing off, which the count of 3 confirms.
  EXPECT_FALSE(stack.PopValues(4, out));  // too few values and too few slots
  EXPECT_EQ(stack.Count(), 3u);
  EXPECT_TRUE(stack.PopValues(2, out));
  // The top value 3 goes into the last slot, so arguments come out in the order they were written.
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(stack.Count(), 1u);
}

TEST(SimpleMathExpressionTest, NumbersIgnoreTheLocale) {
  struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The new locale owns the facet and deletes it, so there is no delete here. The call returns the
  // old global locale for restoring it later.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  // The returned text belongs to the C library and a later setlocale may overwrite it, hence the
  // copy into a string.
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  // The C locale is set separately because the C++ locale above has no name and leaves it alone.
  // If this locale is not installed, the call changes nothing.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // Evaluated while both locales are switched, but compared after they are restored, so later
  // tests do not inherit the comma.
  const float value = Eval("1.5+1");
  std::setlocale(LC_ALL, previousC.c_str());
  std::locale::global(previous);
  EXPECT_EQ(value, 2.5f);
}

TEST(SimpleMathExpressionTest, TokenizerReportsEveryPiece) {
  std::vector<std::string> events;
  const bool ok = SimpleMathParser::ParseExpression(
      "f(a,-2)*b", [&](std::string_view t, float) { events.push_back("num " + std::string(t)); },
      [&](std::string_view t, int arity) { events.push_back("op " + std::string(t) + " " + std::to_string(arity)); },
      [&](std::string_view f) { events.push_back("open " + std::string(f)); }, [&] { events.push_back("close"); },
      [&](std::string_view v) { events.push_back("var " + std::string(v)); }, [&] { events.push_back("sep"); },
      [&](int pos) { events.push_back("end " + std::to_string(pos)); }, Options::PROGRAM);
  EXPECT_TRUE(ok);
  // The minus after the separator belongs to the number and comes as one piece, -2. The end
  // position 9 is the length of the text.
  EXPECT_EQ(events, (std::vector<std::string>{"open f", "var a", "sep", "num -2", "close", "op * 0", "var b", "end 9"}));
  events.clear();
  // Callbacks may be null and are then skipped. The position reported on failure is the index of
  // the unreadable character, here 2.
  EXPECT_FALSE(SimpleMathParser::ParseExpression("1+#", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 [&](int pos) { events.push_back(std::to_string(pos)); },
                                                 Options::PROGRAM));
  EXPECT_EQ(events, std::vector<std::string>{"2"});
}

// --- Generated expressions against an independent evaluator -----------------

struct Node {
  char op = 0;  // 0 literal, 'n' negation, else a binary operator
  // Kept as text so that the parser and the direct evaluator both convert the same digits. It is
  // filled for literals alone.
  std::string literal;
  // A negation uses the left child and leaves the right one null.
  std::unique_ptr<Node> left, right;
};

// Of the ten draws, 0 to 2 make a literal, 3 a negation and 4 to 9 a binary operator. From depth 5
// on a literal is forced, which ends the recursion.
std::unique_ptr<Node> Generate(std::mt19937& rng, int depth) {
  auto node = std::make_unique<Node>();
  std::uniform_int_distribution<int> pick(0, 9);
  const int p = depth >= 5 ? 0 : pick(rng);
  if (p < 3) {
    std::uniform_int_distribution<int> whole(0, 20), decimals(0, 3), digit(0, 9);
    node->literal = std::to_string(whole(rng));
    const int places = decimals(rng);
    if (places > 0) {
      node->literal += '.';
      for (int i = 0; i < places; ++i) node->literal += static_cast<char>('0' + digit(rng));
    }
    return node;
  }
  if (p == 3) {
    node->op = 'n';
    node->left = Generate(rng, depth + 1);
    return node;
  }
  // Plus stands twice, so that p - 4 covers all six remaining draws; it comes up twice as often as
  // the others.
  static const char ops[] = {'+', '-', '*', '/', '^', '+'};
  node->op = ops[p - 4];
  // Separate statements fix which side draws first, so a seed gives the same tree everywhere the
  // distributions behave alike.
  node->left = Generate(rng, depth + 1);
  node->right = Generate(rng, depth + 1);
  return node;
}

// Evaluates the tree directly, in single precision like the parser.
float Direct(const Node& n) {
  // Reads the decimal point of the current C locale, so it relies on the locale test having
  // restored it.
  if (n.op == 0) return std::strtof(n.literal.c_str(), nullptr);
  if (n.op == 'n') return -Direct(*n.left);
  const float a = Direct(*n.left), b = Direct(*n.right);
  switch (n.op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    default: return std::pow(a, b);
  }
}

// Literals and negations share the top rank 5, so Minimal puts no brackets around them as
// operands.
int Precedence(char op) { return op == '+' || op == '-' ? 1 : op == '*' || op == '/' ? 2 : op == '^' ? 3 : 5; }

// Every choice that holds a tab or line break also holds a space, which the parser needs before it
// strips them. Three of the seven choices are empty.
std::string Spaces(std::mt19937& rng) {
  static const char* choices[] = {"", "", "", " ", "  ", " \t", "\n "};
  return choices[std::uniform_int_distribution<int>(0, 6)(rng)];
}

// Fully bracketed text.
std::string Full(const Node& n, std::mt19937& rng) {
  if (n.op == 0) return n.literal;
  // The bracket after the minus keeps it an operator; directly before digits it would become part
  // of the number.
  if (n.op == 'n') return "-(" + Spaces(rng) + Full(*n.left, rng) + Spaces(rng) + ")";
  return "(" + Full(*n.left, rng) + Spaces(rng) + n.op + Spaces(rng) + Full(*n.right, rng) + ")";
}

// As few brackets as the precedence and associativity rules allow.
std::string Minimal(const Node& n) {
  if (n.op == 0) return n.literal;
  if (n.op == 'n') return "-(" + Minimal(*n.left) + ")";
  const int p = Precedence(n.op);
  const bool leftAssociative = n.op != '^';
  auto side = [&](const Node& child, bool isLeft) {
    const int c = Precedence(child.op == 0 ? 'x' : child.op);
    // A weaker child needs brackets, and so does an equal one on the side where grouping would
    // change: a-(b-c) keeps them, (a-b)-c drops them, and for powers the sides swap. Even a+(b+c)
    // keeps them, because float rounding depends on the grouping.
    const bool bracket = c < p || (c == p && (isLeft ? !leftAssociative : leftAssociative));
    return bracket ? "(" + Minimal(child) + ")" : Minimal(child);
  };
  return side(*n.left, true) + n.op + side(*n.right, false);
}

// NaNs can differ in their bits, so any two count as equal. All other values must match bit for
// bit, which also tells -0 from 0.
bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SimpleMathExpressionTest, GeneratedExpressionsMatchAnIndependentEvaluator) {
  // The fixed seed repeats the same 3000 trees, so a failure can be reproduced.
  std::mt19937 rng(1119);
  for (int i = 0; i < 3000; ++i) {
    const std::unique_ptr<Node> tree = Generate(rng, 0);
    const float expected = Direct(*tree);
    // Spaces are only added where a space already stands, so that tabs and
    // line breaks are removed with them.
    std::string full = Full(*tree, rng);
    if (full.find_first_of("\t\n") != std::string::npos && full.find(' ') == std::string::npos) full += " ";
    const std::string minimal = Minimal(*tree);
    SCOPED_TRACE(full + "   |   " + minimal);
    float viaFull = 0, viaMinimal = 0;
    // Stops at the first text that cannot be evaluated, since comparing its result would say
    // nothing.
    ASSERT_TRUE(SimpleMathExpression::TryEvaluate(full, Options::PROGRAM, nullptr, viaFull));
    ASSERT_TRUE(SimpleMathExpression::TryEvaluate(minimal, Options::PROGRAM, nullptr, viaMinimal));
    EXPECT_TRUE(SameFloat(viaFull, expected)) << viaFull << " vs " << expected;
    EXPECT_TRUE(SameFloat(viaMinimal, expected)) << viaMinimal << " vs " << expected;
  }
}

TEST(SimpleMathExpressionTest, RepeatedEvaluationWalksTheStoredRpn) {
  const SimpleMathExpression e("3*x^2-2*x+1", Options::ALGEBRA);
  // The text is parsed once and the constant object evaluated four times, so no evaluation may
  // disturb the stored tokens. For x = -2 the value is 12 + 4 + 1 = 17.
  for (float x : {-2.0f, 0.0f, 0.5f, 10.0f}) EXPECT_FLOAT_EQ(e.EvaluateForX(x), 3 * x * x - 2 * x + 1);
  std::vector<std::string> rpn;
  for (const auto& t : e.RpnTokens()) rpn.push_back(t._str);
  // Each operator follows its operands: x 2 ^ comes before the product with 3, and the minus waits
  // until 2 x * is finished.
  EXPECT_EQ(rpn, (std::vector<std::string>{"3", "x", "2", "^", "*", "2", "x", "*", "-", "1", "+"}));
}

}  // namespace
