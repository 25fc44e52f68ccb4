// The JSON value tree against the JSON grammar: a table of valid and invalid
// texts covering every production, number kinds at their edges, escapes and
// surrogate pairs, nesting limits, and round trips checked against an
// independent JSON library.

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/testing/EngineTest.h"
#include "foundation/json/JsonData.h"
#include "foundation/json/JsonExtensions.h"
#include "foundation/json/JsonReader.h"
#include "foundation/json/JsonWriter.h"

namespace {

using VeltoEngine::EJsonType;
using VeltoEngine::JsonData;
using VeltoEngine::JsonPtr;

// Adds nothing of its own to the base fixture; the failure tests use the log that it captures.
class JsonTreeTest : public engine::testing::EngineTest {};

// Writes a tree back to text; fails the test when writing fails.
std::string Write(const JsonPtr& tree) {
  std::vector<std::string> errors;
  std::string text = Extensions::SafeToJson(tree, [&](const std::string& m) { errors.push_back(m); });
  // The text after << is evaluated just when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  return text;
}

// Structural equality between our tree and an independent parse.
::testing::AssertionResult SameAsOracle(const JsonData* ours, const nlohmann::json& oracle, const std::string& at) {
  // The path grows with the recursion, from $ to $.a to $.a[0], so a failure names the node that
  // differs.
  auto fail = [&](const std::string& why) { return ::testing::AssertionFailure() << at << ": " << why; };
  if (!ours) return fail("missing node");
  switch (ours->GetJsonType()) {
    case EJsonType::NONE:
      return oracle.is_null() ? ::testing::AssertionSuccess() : fail("expected null");
    case EJsonType::BOOLEAN:
      return oracle.is_boolean() && oracle.get<bool>() == ours->GetBoolean() ? ::testing::AssertionSuccess()
                                                                             : fail("boolean differs");
    case EJsonType::STRING:
      return oracle.is_string() && oracle.get<std::string>() == ours->GetString() ? ::testing::AssertionSuccess()
                                                                                  : fail("string differs");
    case EJsonType::INT:
    case EJsonType::LONG: {
      // The other library does not separate int from long, so both kinds are compared as 64-bit
      // values here; the kind itself is checked in other tests.
      const int64_t v = ours->IsInt() ? ours->GetInt() : ours->GetLong();
      if (!oracle.is_number_integer()) return fail("expected an integer");
      // The library keeps non-negative integers as unsigned. Without this check a value such as 2
      // to the power 63 would wrap to INT64_MIN in the signed read below and could pass as equal.
      if (oracle.is_number_unsigned() && oracle.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        return fail("integer out of range");
      return oracle.get<int64_t>() == v ? ::testing::AssertionSuccess() : fail("integer differs");
    }
    case EJsonType::DOUBLE: {
      // Any number is accepted, not just a floating one: 9223372036854775808 is a double in our
      // tree but an unsigned integer in the other library.
      if (!oracle.is_number()) return fail("expected a number");
      const double expected = oracle.get<double>();
      // Exact equality is intended, as both sides must give the nearest double. It does not tell
      // -0.0 from 0.0; the written text in the table does that.
      return expected == ours->GetDouble() ? ::testing::AssertionSuccess() : fail("double differs");
    }
    case EJsonType::ARRAY: {
      // The sizes are compared first because indexing the constant array beyond its end would be
      // undefined.
      if (!oracle.is_array() || oracle.size() != static_cast<size_t>(ours->Count())) return fail("array differs");
      for (int i = 0; i < ours->Count(); ++i) {
        auto r = SameAsOracle(ours->At(i).get(), oracle[static_cast<size_t>(i)], at + "[" + std::to_string(i) + "]");
        if (!r) return r;
      }
      return ::testing::AssertionSuccess();
    }
    case EJsonType::OBJECT: {
      if (!oracle.is_object()) return fail("expected an object");
      // With equal counts and no key repeated in our tree, finding each of our keys on the other
      // side proves that the key sets match. The order is not compared, since the library sorts
      // its keys.
      if (oracle.size() != static_cast<size_t>(ours->Count())) return fail("entry count differs");
      for (const JsonData::Entry& e : ours->Entries()) {
        if (!oracle.contains(e.key)) return fail("key " + e.key + " missing");
        auto r = SameAsOracle(e.value.get(), oracle.at(e.key), at + "." + e.key);
        if (!r) return r;
      }
      return ::testing::AssertionSuccess();
    }
  }
  return fail("unknown kind");
}

// The name is more than a label: the test against the independent parser skips rows whose name
// contains "surrogate", apart from "surrogate pair". A new row named that way would not be
// compared with the other library.
struct ValidCase {
  const char* name;
  std::string text;
  EJsonType kind;       // kind of the root
  std::string written;  // the compact text our writer gives
};

// The result has exactly the given number of levels: depth 3 with brackets gives [[[]]].
std::string Nested(int depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); }

std::vector<ValidCase> ValidCases() {
  // A whole number takes the narrowest kind that holds it, int, then long, then double; a fraction
  // or an exponent makes it a double at once. Doubles are written with a point or an exponent, so
  // 1e2 becomes 100.0 and reads back as a double, not as the int 100. A value too small for a
  // double becomes zero with its sign kept. Where a byte escape is followed by the letter A the
  // literal is split in two, because A would be taken as a further hex digit.
  return {
      // value = false / null / true / object / array / number / string
      {"literal false", "false", EJsonType::BOOLEAN, "false"},
      {"literal true", "true", EJsonType::BOOLEAN, "true"},
      {"literal null", "null", EJsonType::NONE, "null"},
      {"top-level string", "\"x\"", EJsonType::STRING, "\"x\""},
      {"top-level number", "5", EJsonType::INT, "5"},
      // ws = space, tab, line feed, carriage return, around every token
      {"white space", " \t\r\n{ \t\r\n\"a\" \t\r\n: \t\r\n[ 1 , 2 ] \t\r\n} \t\r\n", EJsonType::OBJECT,
       "{\"a\":[1,2]}"},
      // object = begin-object [ member *( value-separator member ) ] end-object
      {"empty object", "{}", EJsonType::OBJECT, "{}"},
      {"empty object with blanks", "{ }", EJsonType::OBJECT, "{}"},
      {"one member", "{\"a\":1}", EJsonType::OBJECT, "{\"a\":1}"},
      {"members in order", "{\"b\":1,\"a\":2,\"c\":3}", EJsonType::OBJECT, "{\"b\":1,\"a\":2,\"c\":3}"},
      {"empty key", "{\"\":0}", EJsonType::OBJECT, "{\"\":0}"},
      {"nested empty object", "{\"a\":{}}", EJsonType::OBJECT, "{\"a\":{}}"},
      {"null member", "{\"a\":null}", EJsonType::OBJECT, "{\"a\":null}"},
      {"repeated key keeps first position, last value", "{\"a\":1,\"b\":2,\"a\":3}", EJsonType::OBJECT,
       "{\"a\":3,\"b\":2}"},
      // array = begin-array [ value *( value-separator value ) ] end-array
      {"empty array", "[]", EJsonType::ARRAY, "[]"},
      {"empty array with blanks", "[ ]", EJsonType::ARRAY, "[]"},
      {"array of numbers", "[1,2]", EJsonType::ARRAY, "[1,2]"},
      {"nested arrays", "[[1]]", EJsonType::ARRAY, "[[1]]"},
      {"array of empty object", "[{}]", EJsonType::ARRAY, "[{}]"},
      {"nulls kept in arrays", "[1,null,2]", EJsonType::ARRAY, "[1,null,2]"},
      {"mixed array", "[true,false,null,\"s\",1.5,{},[]]", EJsonType::ARRAY, "[true,false,null,\"s\",1.5,{},[]]"},
      // number = [ minus ] int [ frac ] [ exp ]
      {"zero", "0", EJsonType::INT, "0"},
      {"minus zero is an int", "-0", EJsonType::INT, "0"},
      {"largest int", "2147483647", EJsonType::INT, "2147483647"},
      {"smallest int", "-2147483648", EJsonType::INT, "-2147483648"},
      {"above int is long", "2147483648", EJsonType::LONG, "2147483648"},
      {"below int is long", "-2147483649", EJsonType::LONG, "-2147483649"},
      {"largest long", "9223372036854775807", EJsonType::LONG, "9223372036854775807"},
      {"smallest long", "-9223372036854775808", EJsonType::LONG, "-9223372036854775808"},
      {"above long is double", "9223372036854775808", EJsonType::DOUBLE, "9223372036854775808.0"},
      {"below long is double", "-9223372036854775809", EJsonType::DOUBLE, "-9223372036854775808.0"},
      {"many digits", "123456789012345678901234567890", EJsonType::DOUBLE, "1.2345678901234568e+29"},
      {"fraction is double", "1.0", EJsonType::DOUBLE, "1.0"},
      {"minus zero fraction", "-0.0", EJsonType::DOUBLE, "-0.0"},
      {"fraction", "0.5", EJsonType::DOUBLE, "0.5"},
      {"exponent is double", "1e2", EJsonType::DOUBLE, "100.0"},
      {"capital exponent", "1E2", EJsonType::DOUBLE, "100.0"},
      {"exponent plus", "1e+2", EJsonType::DOUBLE, "100.0"},
      {"exponent minus", "1e-2", EJsonType::DOUBLE, "0.01"},
      {"fraction and exponent", "-1.25e-3", EJsonType::DOUBLE, "-0.00125"},
      {"exponent zero padded", "1e007", EJsonType::DOUBLE, "1e+07"},
      {"largest double", "1.7976931348623157e308", EJsonType::DOUBLE, "1.7976931348623157e+308"},
      {"smallest subnormal", "5e-324", EJsonType::DOUBLE, "5e-324"},
      {"underflow rounds to zero", "1e-400", EJsonType::DOUBLE, "0.0"},
      {"negative underflow", "-1e-400", EJsonType::DOUBLE, "-0.0"},
      {"zero with huge exponent", "0e99999", EJsonType::DOUBLE, "0.0"},
      // Zeros after the point count against a positive exponent.
      {"underflow behind fraction zeros", "0." + std::string(400, '0') + "1e5", EJsonType::DOUBLE, "0.0"},
      {"in range behind fraction zeros", "0.001e310", EJsonType::DOUBLE, "1e+307"},
      // string = quotation-mark *char quotation-mark, with every escape
      {"empty string", "\"\"", EJsonType::STRING, "\"\""},
      {"two-character escapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", EJsonType::STRING, "\"\\\"\\\\/\\b\\f\\n\\r\\t\""},
      {"unicode escape ascii", "\"\\u0041\"", EJsonType::STRING, "\"A\""},
      {"unicode escape upper-case hex", "\"\\u00E9\"", EJsonType::STRING, "\"\xC3\xA9\""},
      {"unicode escape three bytes", "\"\\u20ac\"", EJsonType::STRING, "\"\xE2\x82\xAC\""},
      {"surrogate pair", "\"\\uD83D\\uDE00\"", EJsonType::STRING, "\"\xF0\x9F\x98\x80\""},
      {"escaped NUL", "\"a\\u0000b\"", EJsonType::STRING, "\"a\\u0000b\""},
      {"escaped control", "\"\\u001f\"", EJsonType::STRING, "\"\\u001f\""},
      {"raw UTF-8", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", EJsonType::STRING,
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"DEL is not a control character", "\"\x7F\"", EJsonType::STRING, "\"\x7F\""},
      {"lone high surrogate becomes U+FFFD", "\"\\uD800\"", EJsonType::STRING, "\"\xEF\xBF\xBD\""},
      {"lone low surrogate becomes U+FFFD", "\"\\uDC00x\"", EJsonType::STRING, "\"\xEF\xBF\xBDx\""},
      {"high surrogate then non-surrogate", "\"\\uD800\\u0041\"", EJsonType::STRING, "\"\xEF\xBF\xBD" "A\""},
      {"escaped key", "{\"\\u0061\\n\":1}", EJsonType::OBJECT, "{\"a\\n\":1}"},
      // A byte order mark may be ignored.
      {"byte order mark", "\xEF\xBB\xBF[1]", EJsonType::ARRAY, "[1]"},
      // Nesting up to the limit.
      {"deepest arrays", Nested(VeltoEngine::JSON_MAX_DEPTH, '[', ']'), EJsonType::ARRAY,
       Nested(VeltoEngine::JSON_MAX_DEPTH, '[', ']')},
  };
}

TEST_F(JsonTreeTest, EveryValidTextGivesItsTreeAndWritesBackTheSameTree) {
  for (const ValidCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    JsonPtr tree = Extensions::LoadJson(c.text);
    // This ends the whole test, not just the row, so rows after a failed load are not run.
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetJsonType(), c.kind);
    const std::string written = Write(tree);
    EXPECT_EQ(written, c.written);
    JsonPtr again = Extensions::LoadJson(written);
    // Reading the written text again also guards the kinds: a double written without its point
    // would come back as an int and differ.
    EXPECT_TRUE(JsonData::DeepEquals(tree.get(), again.get())) << written;
  }
  // The log is not cleared between rows, so this one check covers the whole table.
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(JsonTreeTest, ValidTextsAgreeWithAnIndependentParser) {
  for (const ValidCase& c : ValidCases()) {
    // The oracle refuses lone surrogates, which we replace by U+FFFD.
    if (std::string(c.name).find("surrogate") != std::string::npos && std::string(c.name) != "surrogate pair")
      continue;
    SCOPED_TRACE(c.name);
    // The library raises on text it refuses, so a row must be valid for both parsers or be skipped
    // above.
    const nlohmann::json oracle = nlohmann::json::parse(c.text);
    JsonPtr tree = Extensions::LoadJson(c.text);
    // The oracle keeps the last of repeated keys too.
    EXPECT_TRUE(SameAsOracle(tree.get(), oracle, "$"));
    // The opposite direction: what we write must mean the same to the other library. It compares
    // numbers of different kinds by value, so 9223372036854775808 written back as
    // 9223372036854775808.0 still matches.
    EXPECT_EQ(nlohmann::json::parse(Write(tree)), oracle);
  }
}

TEST_F(JsonTreeTest, NumberKindsAndValuesAtTheEdges) {
  // The kind decides which of the two value fields is compared; the other one is left at 0.
  struct Case {
    const char* text;
    EJsonType kind;
    int64_t integer;
    double real;
  };
  // The long range ends at 9223372036854775807, and one more turns the number into a double. The
  // last two rows are the smallest normal and the smallest subnormal double, where careless
  // scaling by powers of ten loses bits.
  const Case cases[] = {
      {"2147483647", EJsonType::INT, 2147483647, 0},
      {"-2147483648", EJsonType::INT, INT32_MIN, 0},
      {"2147483648", EJsonType::LONG, 2147483648LL, 0},
      {"9223372036854775807", EJsonType::LONG, INT64_MAX, 0},
      {"-9223372036854775808", EJsonType::LONG, INT64_MIN, 0},
      {"9223372036854775808", EJsonType::DOUBLE, 0, 9223372036854775808.0},
      {"18446744073709551616", EJsonType::DOUBLE, 0, 18446744073709551616.0},
      {"0.1", EJsonType::DOUBLE, 0, 0.1},
      {"2.2250738585072014e-308", EJsonType::DOUBLE, 0, 2.2250738585072014e-308},
      {"4.9406564584124654e-324", EJsonType::DOUBLE, 0, 4.9406564584124654e-324},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonPtr n = Extensions::LoadJson(c.text);
    ASSERT_NE(n, nullptr);
    // Fatal because the getters below are bound to the kind, and reading a node as the wrong kind
    // raises.
    ASSERT_EQ(n->GetJsonType(), c.kind);
    if (c.kind == EJsonType::INT) {
      EXPECT_EQ(n->GetInt(), c.integer);
    } else if (c.kind == EJsonType::LONG) {
      EXPECT_EQ(n->GetLong(), c.integer);
    } else {
      EXPECT_EQ(n->GetDouble(), c.real);
    }
  }
}

TEST_F(JsonTreeTest, InvalidTextsFailCleanlyWithALoggedReason) {
  // The texts are strings, not character pointers, so the row with a raw NUL can give its length
  // of 3 and keep the byte. Overflow is judged by the whole value: 0.001e400 is 1e397 and still
  // too large for a double, whereas the valid table has 0.001e310, which is 1e307.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"white space only", " \n"},
      {"unclosed object", "{"},
      {"unclosed array", "["},
      {"stray array end", "]"},
      {"stray object end", "}"},
      {"truncated member", "{\"a\":1"},
      {"member without value", "{\"a\"}"},
      {"member with empty value", "{\"a\":}"},
      {"missing colon", "{\"a\" 1}"},
      {"unquoted key", "{a:1}"},
      {"single-quoted key", "{'a':1}"},
      {"number key", "{1:1}"},
      {"trailing comma in array", "[1,]"},
      {"leading comma in array", "[,1]"},
      {"double comma", "[1,,2]"},
      {"trailing comma in object", "{\"a\":1,}"},
      {"missing separator", "[1 2]"},
      {"colon in array", "[1:2]"},
      {"comma in place of colon", "{\"a\",1}"},
      {"leading zero", "01"},
      {"leading zero negative", "-01"},
      {"lone minus", "-"},
      {"plus sign", "+1"},
      {"leading point", ".5"},
      {"trailing point", "1."},
      {"point before exponent", "1.e2"},
      {"empty exponent", "1e"},
      {"signed empty exponent", "1e+"},
      {"hexadecimal", "0x10"},
      {"NaN", "NaN"},
      {"Infinity", "Infinity"},
      {"minus Infinity", "-Infinity"},
      {"overflow", "1e400"},
      {"negative overflow", "-1e400"},
      {"overflow by digits", std::string(400, '9')},
      {"overflow behind fraction zeros", "0.001e400"},
      {"overflow with a long fraction", "1." + std::string(400, '0') + "1e400"},
      {"truncated literal", "tru"},
      {"capitalised literal", "True"},
      {"truncated null", "nul"},
      {"literal with tail", "nulls"},
      {"unterminated string", "\"abc"},
      {"unknown escape", "\"\\x\""},
      {"short unicode escape", "\"\\u12\""},
      {"bad hex digit", "\"\\u12G4\""},
      {"raw tab in string", "\"\t\""},
      {"raw line feed in string", "\"\n\""},
      {"raw NUL in string", std::string("\"\0\"", 3)},
      {"invalid UTF-8 byte", "\"\xFF\""},
      {"truncated UTF-8", "\"\xC3\""},
      {"overlong UTF-8", "\"\xC0\xAF\""},
      {"UTF-8 encoded surrogate", "\"\xED\xA0\x80\""},
      {"above U+10FFFF", "\"\xF4\x90\x80\x80\""},
      {"two values", "{\"a\":1}{\"b\":2}"},
      {"two numbers", "1 2"},
      {"trailing garbage", "[] x"},
      {"comment", "[1]//"},
      {"one level too deep", Nested(VeltoEngine::JSON_MAX_DEPTH + 1, '[', ']')},
      {"hostile depth", std::string(100000, '[')},
      {"hostile object depth", [] {
         // Built on the spot because the repeated unit is longer than one character. Nothing is
         // closed, and with 100000 levels the reader has to give up at its depth limit instead of
         // recursing to the end.
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "{\"a\":";
         return s;
       }()},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // Cleared for each row, otherwise the message of an earlier row would satisfy the check.
    log().Clear();
    EXPECT_EQ(Extensions::LoadJson(text), nullptr);
    // The check covers the fixed start of the message, so the wording of the reason may change
    // without breaking the test.
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "[JsonExtensions] LoadJson: Exception:\n"));
  }
}

TEST_F(JsonTreeTest, EmptyTextGivesNothingWithoutAMessage) {
  // Empty text is a quiet case with no log entry of any level, while text made of white space
  // alone is an error in the table above.
  EXPECT_EQ(Extensions::LoadJson(""), nullptr);
  EXPECT_TRUE(log().Entries().empty());
}

TEST_F(JsonTreeTest, ReaderYieldsTheTokensInOrder) {
  // One value of each scalar kind inside an array inside an object; 2147483648 is one above the
  // int range and so gives the LONG token.
  VeltoEngine::JsonReader reader("{\"k\":[1,2147483648,1.5,\"s\",true,null]}");
  std::vector<VeltoEngine::EJsonToken> tokens;
  while (reader.Read()) tokens.push_back(reader.Token());
  using T = VeltoEngine::EJsonToken;
  // A key and its value are separate tokens, while commas and colons give none.
  EXPECT_EQ(tokens, (std::vector<T>{T::OBJECT_START, T::PROPERTY_NAME, T::ARRAY_START, T::INT, T::LONG, T::DOUBLE,
                                    T::STRING, T::BOOLEAN, T::NULL_VALUE, T::ARRAY_END, T::OBJECT_END}));
  // The loop also ends when Read returns false early, so this confirms that the whole text was
  // used up.
  EXPECT_TRUE(reader.EndOfInput());
}

// Random documents: written by the independent library, read by ours, and
// our text read back by the independent library.
nlohmann::json RandomDocument(std::mt19937& rng, int depth) {
  // Kinds 6 and 7 are the containers. From depth 5 on they are not drawn, which bounds the
  // recursion.
  std::uniform_int_distribution<int> kind(0, depth > 4 ? 5 : 7);
  auto randomString = [&rng]() {
    // Each piece is a whole character, so any joining of them is valid UTF-8, which the other
    // library requires when it writes text. The set mixes characters that need an escape with ones
    // of one to four bytes.
    static const std::vector<std::string> pieces = {"a", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\x01",
                                                    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x7F", ""};
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> len(0, 8);
    std::string s;
    for (int i = len(rng); i > 0; --i) s += pieces[pick(rng)];
    return s;
  };
  switch (kind(rng)) {
    case 0: return nullptr;
    // The comparison turns the draw into a bool; the bare integer would become a number in the
    // document.
    case 1: return std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    case 2: return std::uniform_int_distribution<int64_t>(INT64_MIN, INT64_MAX)(rng);
    // A draw over the full 64-bit range almost never fits an int, so small values get a case of
    // their own.
    case 3: return std::uniform_int_distribution<int32_t>(-1000, 1000)(rng);
    case 4: {
      std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
      std::uniform_int_distribution<int> exponent(-300, 300);
      // Scaling by a power of two between -300 and 300 spreads the values over many magnitudes and
      // keeps them finite.
      return std::ldexp(mantissa(rng), exponent(rng));
    }
    case 5: return randomString();
    case 6: {
      nlohmann::json a = nlohmann::json::array();
      // The count is drawn once, in the loop's start, and gives 0 to 5 elements, so empty arrays
      // occur too.
      for (int i = std::uniform_int_distribution<int>(0, 5)(rng); i > 0; --i) a.push_back(RandomDocument(rng, depth + 1));
      return a;
    }
    default: {
      nlohmann::json o = nlohmann::json::object();
      // Random keys may be empty or repeat; a repeated one overwrites the earlier value, so the
      // object can end up with fewer entries than were drawn.
      for (int i = std::uniform_int_distribution<int>(0, 5)(rng); i > 0; --i) o[randomString()] = RandomDocument(rng, depth + 1);
      return o;
    }
  }
}

TEST_F(JsonTreeTest, RandomDocumentsRoundTripThroughAnIndependentLibrary) {
  // A fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(8259);
  for (int i = 0; i < 400; ++i) {
    const nlohmann::json doc = RandomDocument(rng, 0);
    // Even rounds give compact text and odd rounds text indented by 2, so white space between
    // tokens is covered as well.
    const std::string text = doc.dump(i % 2 == 0 ? -1 : 2);
    SCOPED_TRACE(text);
    JsonPtr tree = Extensions::LoadJson(text);
    // Fatal, so that a tree that failed to load is not passed on to the writer.
    ASSERT_TRUE(SameAsOracle(tree.get(), doc, "$"));
    const std::string written = Write(tree);
    EXPECT_EQ(nlohmann::json::parse(written), doc);
    EXPECT_TRUE(JsonData::DeepEquals(tree.get(), Extensions::LoadJson(written).get()));
  }
}

// A document large enough to be built across many blocks of node storage,
// and the same text broken at its very end, which must leave nothing behind
// (the sanitizer build checks that every node built so far is released).
TEST_F(JsonTreeTest, LargeDocumentsRoundTripAndFailLateCleanly) {
  std::mt19937 rng(1108);
  nlohmann::json doc = nlohmann::json::array();
  // Documents are added until their text reaches about 3 MiB; the extra 1 counts the comma between
  // elements.
  for (size_t size = 0; size < (size_t{3} << 20);) {
    doc.push_back(RandomDocument(rng, 0));
    size += doc.back().dump().size() + 1;
  }
  const std::string text = doc.dump();
  JsonPtr tree = Extensions::LoadJson(text);
  ASSERT_TRUE(SameAsOracle(tree.get(), doc, "$"));
  EXPECT_EQ(nlohmann::json::parse(Write(tree)), doc);
  // Released before the failing loads, so the large tree and a half-built one do not exist at the
  // same time.
  tree.reset();

  // For [1] the three forms would be "[1", "[1]," and "[1,]": a missing end, a comma after the
  // root and a comma before the bracket. Each fault shows after every element has been read.
  for (const std::string& broken : {text.substr(0, text.size() - 1), text + ",", text.substr(0, text.size() - 1) + ",]"}) {
    log().Clear();
    EXPECT_EQ(Extensions::LoadJson(broken), nullptr);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "[JsonExtensions] LoadJson: Exception:\n"));
  }
}

// Repeated keys of a parsed object keep the first one's place and the last
// one's value, in small objects and in wide ones alike.
TEST_F(JsonTreeTest, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
  for (int width : {3, 12, 13, 200}) {
    SCOPED_TRACE(width);
    std::string text = "{";
    for (int i = 0; i < width; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Width 3 gives k0, k1, k2 and then k1 and k0 again, in reverse order, so a repeat that moved
    // its entry would change the order. The new value of k0 is itself an object that repeats a
    // key, which must be settled apart from the outer one.
    text += "\"k1\":-1,\"k0\":{\"k0\":1,\"k0\":[2]}}";
    JsonPtr tree = Extensions::LoadJson(text);
    ASSERT_NE(tree, nullptr);
    // The two repeats replace values and do not add entries.
    ASSERT_EQ(tree->Count(), width);
    EXPECT_EQ(tree->EntryAt(0).key, "k0");
    EXPECT_EQ(tree->EntryAt(1).key, "k1");
    EXPECT_EQ(tree->Get("k1")->GetInt(), -1);
    EXPECT_EQ(Write(tree->Get("k0")), "{\"k0\":[2]}");
    // Starts at 2 because k0 and k1 were replaced; the rest must still hold their own index.
    for (int i = 2; i < width; ++i) EXPECT_EQ(tree->Get("k" + std::to_string(i))->GetInt(), i);
    EXPECT_TRUE(SameAsOracle(tree.get(), nlohmann::json::parse(text), "$"));
  }
}

TEST_F(JsonTreeTest, WideObjectsKeepOrderAndFindEveryKey) {
  JsonPtr object = JsonData::NewObject();
  for (int i = 0; i < 1000; ++i) object->Set("k" + std::to_string(i), JsonData::New(i));
  object->Set("k500", JsonData::New(-1));  // replaced in place
  // Removing k3 moves each later entry up one place, so k4 is now at 3 and k500 at 499.
  ASSERT_TRUE(object->Remove("k3"));
  EXPECT_EQ(object->Count(), 999);
  EXPECT_EQ(object->EntryAt(3).key, "k4");
  EXPECT_EQ(object->Get("k500")->GetInt(), -1);
  EXPECT_EQ(object->EntryAt(499).key, "k500");
  // Looks up every key after that shift, which would expose a lookup still using the old
  // positions.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(object->ContainsKey("k" + std::to_string(i)), i != 3) << i;
}

TEST_F(JsonTreeTest, TreeMisuseIsReportedNotUndefined) {
  JsonPtr array = Extensions::LoadJson("[1]");
  // A bad index raises std::out_of_range at both ends, while a call that does not fit the node's
  // kind raises JsonTreeError.
  EXPECT_THROW(array->At(1), std::out_of_range);
  EXPECT_THROW(array->At(-1), std::out_of_range);
  EXPECT_THROW(array->HasKey("a"), VeltoEngine::JsonTreeError);
  EXPECT_THROW(array->At(0)->GetString(), VeltoEngine::JsonTreeError);
  JsonPtr none = JsonData::New();
  // The answer is false, but the call has a side effect: asking a none node for a key changes its
  // kind. Extensions::TryGet is the lookup that leaves such a node as it was.
  EXPECT_FALSE(none->HasKey("a"));
  EXPECT_TRUE(none->IsObject());  // has-key on a none node makes it an object
}

TEST_F(JsonTreeTest, WriterEscapesAndRepairsAnyString) {
  // Every byte value, including ones that are not UTF-8, gives valid JSON.
  std::string all;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  JsonPtr node = JsonData::New(all);
  const std::string written = Write(node);
  // The library raises on malformed UTF-8 and on raw control characters, so parsing at all is half
  // of the test.
  const nlohmann::json parsed = nlohmann::json::parse(written);
  const std::string back = parsed.get<std::string>();
  EXPECT_EQ(back.substr(0, 128), all.substr(0, 128));  // ASCII survives unchanged
  // In ascending order the bytes from 0x80 on form no valid character: the continuation bytes come
  // first without a lead byte, and the lead bytes then follow one another. At least one
  // replacement character must therefore appear.
  EXPECT_NE(back.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(JsonTreeTest, NonFiniteNumbersAreNeverWrittenAsText) {
  std::vector<std::string> messages;
  JsonPtr tree = JsonData::NewObject();
  tree->Set("x", JsonData::New(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(Extensions::SafeToJson(tree, [&](const std::string& m) { messages.push_back(m); }), "");
  // For a tree a non-finite number is a fault that discards the whole text, not just the one
  // value.
  EXPECT_EQ(messages, (std::vector<std::string>{"Non-finite number", "Failed to write json"}));

  VeltoEngine::JsonWriter writer;
  writer.WriteArrayStart();
  // Called directly, the writer puts null in place of the number and goes on, so the text stays
  // valid JSON. The float overload has to do the same.
  writer.Write(std::numeric_limits<double>::infinity());
  writer.Write(-std::numeric_limits<float>::infinity());
  writer.WriteArrayEnd();
  EXPECT_EQ(writer.Text(), "[null,null]");
}

TEST_F(JsonTreeTest, ValidatingWriterRefusesMisplacedCalls) {
  // The second argument turns validation on; the steps below depend on it and on their order.
  VeltoEngine::JsonWriter writer(false, true);
  EXPECT_THROW(writer.WritePropertyName("a"), VeltoEngine::JsonWriterError);
  writer.WriteObjectStart();
  // Inside an object a value needs a name first.
  EXPECT_THROW(writer.Write(1), VeltoEngine::JsonWriterError);
  EXPECT_THROW(writer.WriteArrayEnd(), VeltoEngine::JsonWriterError);
  writer.WritePropertyName("a");
  // The name "a" is still waiting for its value, so the object cannot be closed yet.
  EXPECT_THROW(writer.WriteObjectEnd(), VeltoEngine::JsonWriterError);
  writer.Write(1);
  writer.WriteObjectEnd();
  // The root is complete, and a second one would give two values in one text.
  EXPECT_THROW(writer.Write(2), VeltoEngine::JsonWriterError);
  // None of the refused calls left a trace in the text or in the writer's state, otherwise the
  // valid calls between them would have failed or the result would differ.
  EXPECT_EQ(writer.Text(), "{\"a\":1}");
}

TEST_F(JsonTreeTest, PrettyPrintIsValidJsonWithLineBreaks) {
  JsonPtr tree = Extensions::LoadJson("{\"a\":[1,{\"b\":null}],\"c\":{},\"d\":[]}");
  const std::string pretty = Extensions::PrettyPrint(tree);
  // Just the presence of a line break is required, so the indentation can change without breaking
  // this test.
  EXPECT_NE(pretty.find('\n'), std::string::npos);
  // Reading the text back shows that the added white space changed neither values nor kinds, empty
  // containers included.
  EXPECT_TRUE(JsonData::DeepEquals(Extensions::LoadJson(pretty).get(), tree.get())) << pretty;
}

}  // namespace
