// Lookups, typed reads, the shared document writer and tree operations of
// the JSON extension functions.

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "foundation/json/JsonExtensions.h"

namespace {

using VeltoEngine::EJsonType;
using VeltoEngine::JsonData;
using VeltoEngine::JsonPtr;

// The two helpers turn text into a tree and a tree back into compact text, so most tests compare
// strings instead of walking nodes. Text writes through the one shared document, so it gives a
// usable result just while no BeginJson is waiting for its EndJson.
class JsonExtensionsTest : public engine::testing::EngineTest {
 protected:
  static JsonPtr Load(const char* text) {
    JsonPtr tree = Extensions::LoadJson(text);
    // A fatal assertion cannot be used in a function that returns a value, so a failed load is
    // recorded here and the null pointer still goes back to the caller.
    EXPECT_NE(tree, nullptr) << text;
    return tree;
  }
  static std::string Text(const JsonPtr& tree) { return Extensions::SafeToJson(tree); }
};

TEST_F(JsonExtensionsTest, LookupsNeverRaiseOrChangeTheTree) {
  JsonPtr array = Load("[1,2]");
  // The outer object is a temporary that dies at the end of this statement; the reference taken
  // here keeps its child alive.
  JsonPtr scalar = Load("{\"a\":5}")->Get("a");
  JsonPtr none = JsonData::New();
  // Four nodes that hold no key: an array, a number, a none node and a null pointer. Each read
  // must answer with null or with the default it was given.
  for (const JsonPtr& node : {array, scalar, none, JsonPtr()}) {
    EXPECT_EQ(Extensions::TryGet(node, "a"), nullptr);
    EXPECT_EQ(Extensions::TryGetString(node, "a", "d"), "d");
    EXPECT_EQ(Extensions::TryGetInt(node, "a", 7), 7);
    EXPECT_EQ(Extensions::JsonAtPath(node, "a.b"), nullptr);
  }
  EXPECT_TRUE(none->IsNone());  // a read does not turn it into an object
  EXPECT_EQ(Text(array), "[1,2]");
}

TEST_F(JsonExtensionsTest, ExactKindReadsConvertNothing) {
  // The kinds come from the text: 3 loads as an int, 4294967296 (2 to the power 32) does not fit
  // 32 bits and loads as a long, and 2.5 loads as a double.
  JsonPtr tree = Load("{\"s\":\"x\",\"i\":3,\"l\":4294967296,\"d\":2.5,\"b\":true,\"n\":null}");
  EXPECT_EQ(Extensions::TryGetString(tree, "s"), "x");
  // The key exists but holds an int, so the default comes back, which is the empty string when the
  // caller gives none.
  EXPECT_EQ(Extensions::TryGetString(tree, "i"), "");
  EXPECT_EQ(Extensions::TryGetInt(tree, "i"), 3);
  EXPECT_EQ(Extensions::TryGetInt(tree, "l", -1), -1);  // a long is not an int
  EXPECT_EQ(Extensions::TryGetDouble(tree, "d"), 2.5);
  // Even a widening from int to double is refused here; the TryGet...Value functions are the ones
  // that convert.
  EXPECT_EQ(Extensions::TryGetDouble(tree, "i", -1), -1);
  EXPECT_TRUE(Extensions::TryGetBool(tree, "b"));
  EXPECT_EQ(Extensions::TryGetString(tree, "n", "d"), "d");  // null is not the text "Null"
  EXPECT_EQ(Extensions::TryGet(tree, "d", EJsonType::DOUBLE)->GetDouble(), 2.5);
  // The last argument filters by kind: the node is there, but it is a double, so asking for an int
  // gives null.
  EXPECT_EQ(Extensions::TryGet(tree, "d", EJsonType::INT), nullptr);
}

TEST_F(JsonExtensionsTest, PathLookups) {
  JsonPtr tree = Load("{\"a\":{\"b\":{\"c\":1,\"\":{\"x\":2}}},\"arr\":[{\"v\":9}]}");
  // Point and slash both separate segments and may be mixed in one path.
  EXPECT_EQ(Extensions::JsonAtPath(tree, "a.b/c")->GetInt(), 1);
  EXPECT_EQ(Extensions::JsonAtPath(tree, "a.b./x")->GetInt(), 2);  // an empty segment is the empty key
  EXPECT_EQ(Extensions::JsonAtPath(tree, "a.q.c"), nullptr);
  EXPECT_EQ(Extensions::JsonAtPath(tree, "arr.0"), nullptr);  // segments are never indices
  // The last argument is the index of the first segment to use. Starting at 1 skips "x", which the
  // root does not hold, and then walks a, b, c.
  EXPECT_EQ(Extensions::JsonAtPath(tree, {"x", "a", "b", "c"}, 1)->GetInt(), 1);

  // The second list runs parallel to the first: nullopt means a step by key into an object, a
  // number means a step by index into an array. Here the steps are key "arr", index 0, key "v",
  // which end at 9.
  EXPECT_EQ(Extensions::TryGet(tree, {"arr", "0", "v"}, {std::nullopt, 0, std::nullopt})->GetInt(), 9);
  // The kind filter applies to the node the path ends at: 9 is an int, so asking for a string
  // gives null.
  EXPECT_EQ(Extensions::TryGet(tree, {"arr", "0", "v"}, {std::nullopt, 0, std::nullopt}, EJsonType::STRING),
            nullptr);
  // An index step on an object gives null and logs the kind that was found; the key step on an
  // array further down is the mirror case.
  EXPECT_EQ(Extensions::TryGet(tree, {"a", "0"}, {std::nullopt, 0}), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[JsonExtensions] TryGet: Current data is not array: Object"));
  EXPECT_EQ(Extensions::TryGet(tree, {"arr", "v"}, {std::nullopt, std::nullopt}), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[JsonExtensions] TryGet: Current data is not object: Array"));
  // An index outside the array is logged, not raised.
  EXPECT_EQ(Extensions::TryGet(tree, {"arr", "5"}, {std::nullopt, 5}), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Index out of range: 5"));
}

TEST_F(JsonExtensionsTest, IntConversionsAtTheirRangeEnds) {
  // The value field is what the output must hold after the call. A refused conversion writes 0, so
  // each row with ok false expects 0.
  struct Case {
    const char* json;
    bool allowDouble, allowString, allowBool;
    bool ok;
    int32_t value;
  };
  // The range is checked before the fraction is dropped: 2147483647.5 is refused although cutting
  // it would fit, while -2.9 is cut toward zero to -2. Text needs its own flag, may have blanks
  // around it and a sign, and must be a whole number within range. Null and an object are refused
  // with all three flags on.
  const Case cases[] = {
      {"2147483647.5", true, false, false, false, 0},
      {"2147483647.0", true, false, false, true, 2147483647},
      {"-2147483648.0", true, false, false, true, INT32_MIN},
      {"-2147483648.5", true, false, false, false, 0},
      {"-2.9", true, false, false, true, -2},
      {"2.5", false, false, false, false, 0},
      {"4294967296", true, false, false, false, 0},
      {"-2147483648", true, false, false, true, INT32_MIN},
      {"\"12\"", true, false, false, false, 0},
      {"\"12\"", true, true, false, true, 12},
      {"\" -12 \"", true, true, false, true, -12},
      {"\"+7\"", true, true, false, true, 7},
      {"\"2147483648\"", true, true, false, false, 0},
      {"\"1.5\"", true, true, false, false, 0},
      {"true", true, false, false, false, 0},
      {"true", true, false, true, true, 1},
      {"null", true, true, true, false, 0},
      {"{}", true, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JsonPtr node = Load(c.json);
    // No row expects 99, so an output left untouched shows up as a failure.
    int32_t v = 99;
    EXPECT_EQ(Extensions::TryGetIntValue(node, v, c.allowDouble, c.allowString, c.allowBool), c.ok);
    EXPECT_EQ(v, c.value);
  }
  int32_t v = 1;
  // NaN is false in every ordered comparison, so a check that merely rejects values below the
  // minimum or above the maximum would let it through.
  EXPECT_FALSE(Extensions::TryGetIntValue(JsonData::New(std::numeric_limits<double>::quiet_NaN()), v));
  EXPECT_FALSE(Extensions::TryGetIntValue(JsonData::New(std::numeric_limits<double>::infinity()), v));
}

TEST_F(JsonExtensionsTest, LongAndULongConversionsSaturateAtTheUpperEnd) {
  int64_t l = 0;
  // INT64_MAX has no exact double. The nearest one is 2 to the power 63, one above it, and this
  // literal is that double; it is accepted and clamped to INT64_MAX. The negative counterpart is
  // exactly INT64_MIN.
  EXPECT_TRUE(Extensions::TryGetLongValue(JsonData::New(9.223372036854776e18), l));
  EXPECT_EQ(l, INT64_MAX);
  EXPECT_TRUE(Extensions::TryGetLongValue(JsonData::New(-9.223372036854776e18), l));
  EXPECT_EQ(l, INT64_MIN);
  EXPECT_FALSE(Extensions::TryGetLongValue(JsonData::New(1.9e19), l));
  EXPECT_TRUE(Extensions::TryGetLongValue(Load("\"-9223372036854775808\""), l, true, true));
  EXPECT_EQ(l, INT64_MIN);
  // Text is held to the exact limit: 9223372036854775808 is one too many and is refused, although
  // the double of the same value was accepted above.
  EXPECT_FALSE(Extensions::TryGetLongValue(Load("\"9223372036854775808\""), l, true, true));

  uint64_t u = 0;
  // The same edge for unsigned values: this double is 2 to the power 64, one above UINT64_MAX, and
  // is clamped.
  EXPECT_TRUE(Extensions::TryGetULongValue(JsonData::New(1.8446744073709552e19), u));
  EXPECT_EQ(u, UINT64_MAX);
  EXPECT_TRUE(Extensions::TryGetULongValue(JsonData::New(-1), u));
  EXPECT_EQ(u, UINT64_MAX);  // an int gives its two's-complement bits
  // A negative double is refused even where cutting its fraction would give 0.
  EXPECT_FALSE(Extensions::TryGetULongValue(JsonData::New(-0.5), u));
  EXPECT_FALSE(Extensions::TryGetULongValue(JsonData::New(std::numeric_limits<double>::quiet_NaN()), u));
  EXPECT_TRUE(Extensions::TryGetULongValue(Load("\"18446744073709551615\""), u, true, true));
  EXPECT_EQ(u, UINT64_MAX);
  // The text -1 is refused, unlike the int -1 above, which passes its bits through.
  EXPECT_FALSE(Extensions::TryGetULongValue(Load("\"-1\""), u, true, true));
}

TEST_F(JsonExtensionsTest, FloatDoubleBoolAndStringConversions) {
  float f = 1;
  // This double is exactly the largest float, so it must pass; 3.5e38 lies beyond it, fails and
  // leaves 0 in the output.
  EXPECT_TRUE(Extensions::TryGetFloatValue(JsonData::New(3.4028234663852886e38), f));
  EXPECT_EQ(f, std::numeric_limits<float>::max());
  EXPECT_FALSE(Extensions::TryGetFloatValue(JsonData::New(3.5e38), f));
  EXPECT_EQ(f, 0.0f);
  EXPECT_TRUE(Extensions::TryGetFloatValue(Load("4294967296"), f));
  // 4294967296 is a power of two, so a float holds it exactly and equality is a fair test.
  EXPECT_EQ(f, 4294967296.0f);
  EXPECT_FALSE(Extensions::TryGetFloatValue(Load("true"), f));
  EXPECT_FALSE(Extensions::TryGetFloatValue(Load("\"nan\""), f, true));

  double d = 1;
  EXPECT_TRUE(Extensions::TryGetDoubleValue(Load("\" 1.5e3 \""), d, true));
  EXPECT_EQ(d, 1500.0);
  // A comma is not taken as a decimal point, and the text must be a number as a whole: reading
  // just the leading 1 would be wrong.
  EXPECT_FALSE(Extensions::TryGetDoubleValue(Load("\"1,5\""), d, true));
  EXPECT_FALSE(Extensions::TryGetDoubleValue(Load("\"1.5\""), d, false));

  bool b = true;
  struct BoolCase {
    const char* json;
    bool allowString, allowInt, ok, value;
  };
  // Text may spell true or false in any case with blanks around it. Text holding a number needs
  // both flags and is true unless it is zero, up to the largest 64-bit value. A double is refused
  // even with both flags on, as the 1.0 row shows.
  const BoolCase cases[] = {
      {"\"TRUE \"", true, false, true, true}, {"\" false\"", true, false, true, false},
      {"\"true\"", false, false, false, false}, {"\"7\"", true, false, false, false},
      {"\"7\"", true, true, true, true},        {"\"0\"", true, true, true, false},
      {"\"9223372036854775807\"", true, true, true, true},
      {"5", false, false, false, false},        {"5", false, true, true, true},
      {"1.0", true, true, false, false},        {"false", false, false, true, false},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(c.json);
    // The output is carried over from row to row, so the refused 5 that follows a true result
    // shows that a failure writes false.
    EXPECT_EQ(Extensions::TryGetBoolValue(Load(c.json), b, c.allowString, c.allowInt), c.ok);
    EXPECT_EQ(b, c.value);
  }

  std::string s = "x";
  EXPECT_FALSE(Extensions::TryGetStringValue(Load("12"), s));
  // A failed read clears the earlier content instead of leaving "x" behind.
  EXPECT_EQ(s, "");
  EXPECT_TRUE(Extensions::TryGetStringValue(Load("12"), s, true));
  EXPECT_EQ(s, "12");
  EXPECT_TRUE(Extensions::TryGetStringValue(Load("[1,{\"a\":true}]"), s, true));
  EXPECT_EQ(s, "[1,{\"a\":true}]");
}

TEST_F(JsonExtensionsTest, StringParsesIgnoreTheLocale) {
  // A decimal-comma locale where the system has one, and a C++ global
  // locale with a comma decimal point in any case.
  struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet, so the bare new needs no delete. A locale combined
  // from parts like this has no name, so installing it leaves the C locale alone; that one is set
  // separately below.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  // Copied into a string because the next setlocale call may overwrite the buffer this pointer
  // leads to.
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  // On a system without this locale the call returns null and changes nothing, and the comma facet
  // alone is then in force.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  double d = 0;
  float f = 0;
  // The results are kept in locals and compared after both locales are restored, so that a failed
  // comparison here does not leave a foreign locale to later tests.
  const bool dOk = Extensions::TryGetDoubleValue(Load("\"1.5\""), d, true);
  const bool fOk = Extensions::TryGetFloatValue(Load("\"2.25\""), f, true);
  const std::string written = Text(Load("[0.5]"));
  std::setlocale(LC_ALL, previousC.c_str());
  std::locale::global(previous);
  EXPECT_TRUE(dOk);
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(fOk);
  EXPECT_EQ(f, 2.25f);
  EXPECT_EQ(written, "[0.5]");
}

TEST_F(JsonExtensionsTest, ChildValueFormsNeedAnObjectHoldingTheKey) {
  JsonPtr tree = Load("{\"n\":\"42\",\"x\":1.5}");
  int32_t i = 5;
  EXPECT_TRUE(Extensions::TryGetIntChildValue(tree, "n", i, true, true));
  EXPECT_EQ(i, 42);
  // A missing key counts as a failed conversion, so the 42 from the call before is replaced by 0.
  EXPECT_FALSE(Extensions::TryGetIntChildValue(tree, "missing", i));
  EXPECT_EQ(i, 0);
  // A parent that is not an object gives false rather than an exception.
  EXPECT_FALSE(Extensions::TryGetIntChildValue(Load("[1]"), "n", i));
  float f = 0;
  EXPECT_TRUE(Extensions::TryGetFloatChildValue(tree, "x", f));
  EXPECT_EQ(f, 1.5f);
  std::string s;
  EXPECT_TRUE(Extensions::TryGetStringChildValue(tree, "x", s, true));
  EXPECT_EQ(s, "1.5");
}

TEST_F(JsonExtensionsTest, SharedDocumentWritesTypedValues) {
  // BeginJson opens the root object as well, so named values can follow at once; EndJson closes
  // that object and hands over the text.
  VeltoEngine::JsonWriter* w = Extensions::BeginJson();
  ASSERT_NE(w, nullptr);
  Extensions::WriteValue(w, "b", true);
  // The explicit integer types here and below fix the overload and with it the width that is
  // tested; 1 shifted left by 40 is 1099511627776, well beyond an int.
  Extensions::WriteValue(w, "i", int32_t{-3});
  Extensions::WriteValue(w, "l", int64_t{1} << 40);
  Extensions::WriteValue(w, "u", UINT64_MAX);
  Extensions::WriteValue(w, "d", 0.25);
  Extensions::WriteValue(w, "f", 0.1f);  // a float is a number, in its shortest form
  Extensions::WriteValue(w, "s", "q\"uote");
  Extensions::WriteArray(w, "ai", std::vector<int32_t>{1, 2});
  Extensions::WriteArray(w, "as", std::vector<std::string>{"x"});
  // A vector of bool hands out proxy objects instead of references to bool, which the other
  // element types do not exercise.
  Extensions::WriteList(w, "lb", std::vector<bool>{true, false});
  EXPECT_EQ(Extensions::EndJson(),
            "{\"b\":true,\"i\":-3,\"l\":1099511627776,\"u\":18446744073709551615,\"d\":0.25,\"f\":0.1,"
            "\"s\":\"q\\\"uote\",\"ai\":[1,2],\"as\":[\"x\"],\"lb\":[true,false]}");
  EXPECT_FALSE(Extensions::IsJsonOpen());
}

TEST_F(JsonExtensionsTest, OnlyOneSharedDocumentAtATime) {
  ASSERT_NE(Extensions::BeginJson(), nullptr);
  // The second call is refused with null and an error in the log, and the first document stays
  // open.
  EXPECT_EQ(Extensions::BeginJson(), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "BeginJson: need to EndJson() first!"));

  std::vector<std::string> messages;
  // SafeToJson needs the shared document too, so while it is taken the result is the empty string
  // and the callback gets one message.
  EXPECT_EQ(Extensions::SafeToJson(Load("[1]"), [&](const std::string& m) { messages.push_back(m); }), "");
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot write json"});

  // The refused attempts above wrote nothing into the open document.
  EXPECT_EQ(Extensions::EndJson(), "{}");
  // With nothing open the result is nullopt, which a caller can tell from the text of an empty
  // document.
  EXPECT_EQ(Extensions::EndJson(), std::nullopt);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "EndJson: need to BeginJson() first!"));
}

TEST_F(JsonExtensionsTest, ScopedDocumentClosesOnEveryWayOut) {
  try {
    // Declared inside the try block, so its destructor runs during unwinding, before the handler;
    // the check after the handler depends on that.
    Extensions::ScopedJsonDocument doc;
    Extensions::WriteValue(doc.Writer(), "a", 1);
    Extensions::WriteValue(doc.Writer(), "a", 1);
    doc.Writer()->WriteObjectEnd();
    doc.Writer()->WriteObjectEnd();  // validation raises: nothing is open
  } catch (const VeltoEngine::JsonWriterError&) {
  }
  EXPECT_FALSE(Extensions::IsJsonOpen());
  // With false no root object is opened, so an array can become the root. Creating it also needs
  // the first document to be closed.
  Extensions::ScopedJsonDocument doc(false);
  Extensions::WriteJsonData(doc.Writer(), Load("[true]"));
  EXPECT_EQ(doc.End(), "[true]");
}

TEST_F(JsonExtensionsTest, WriteJsonDataReportsTheFirstFault) {
  JsonPtr missingChild = JsonData::NewObject();
  // A null pointer as a child is not the same as a none node: the none node is written as null,
  // the null pointer is a fault.
  missingChild->Set("a", nullptr);
  std::vector<std::string> messages;
  EXPECT_EQ(Extensions::SafeToJson(missingChild, [&](const std::string& m) { messages.push_back(m); }), "");
  // The fault itself is reported first, then the summary of SafeToJson.
  EXPECT_EQ(messages, (std::vector<std::string>{"Null or invalid object value", "Failed to write json"}));

  JsonPtr missingElement = JsonData::NewArray();
  missingElement->Add(nullptr);
  // A writer of its own, with validation off, so the shared document plays no part in this half.
  VeltoEngine::JsonWriter writer(false, false);
  JsonPtr faultNode;
  std::string faultMessage;
  EXPECT_FALSE(Extensions::WriteJsonData(&writer, missingElement, [&](const JsonPtr& n, const std::string& m) {
    faultNode = n;
    faultMessage = m;
    return false;
  }));
  EXPECT_EQ(faultNode, missingElement);  // the container of the fault
  EXPECT_EQ(faultMessage, "Null array element");
  EXPECT_FALSE(Extensions::WriteJsonData(&writer, nullptr));
  EXPECT_EQ(Extensions::SafeToJson(nullptr), "");
  // Every failed write above must have closed the shared document again, otherwise all later
  // writes would be refused.
  EXPECT_FALSE(Extensions::IsJsonOpen());
}

TEST_F(JsonExtensionsTest, MergeLetsTheSecondWinExceptObjectAgainstObject) {
  JsonPtr a = Load("{\"a\":{\"x\":1,\"y\":2},\"b\":1}");
  JsonPtr b = Load("{\"a\":{\"y\":3},\"b\":{\"z\":1}}");
  // Under "a" both sides hold objects, so they are merged child by child: x stays 1 and y becomes
  // 3. Under "b" a number meets an object, so the second side replaces it whole.
  JsonPtr merged = Extensions::MergeJsonObjects(a, b);
  EXPECT_EQ(Text(merged), "{\"a\":{\"x\":1,\"y\":3},\"b\":{\"z\":1}}");
  EXPECT_EQ(Text(a), "{\"a\":{\"x\":1,\"y\":2},\"b\":1}");
  EXPECT_EQ(Text(b), "{\"a\":{\"y\":3},\"b\":{\"z\":1}}");
  merged->Get("b")->Set("z", JsonData::New(7));
  EXPECT_EQ(Text(b), "{\"a\":{\"y\":3},\"b\":{\"z\":1}}");  // the merge copied, not shared

  // A side that is not an object counts as empty, so the result is a copy of the other one, or {}
  // when neither side is an object.
  EXPECT_EQ(Text(Extensions::MergeJsonObjects(Load("[1]"), b)), Text(b));
  EXPECT_EQ(Text(Extensions::MergeJsonObjects(nullptr, Load("[1]"))), "{}");
  EXPECT_FALSE(Extensions::MergeJsonObjectChildren(a, Load("[1]")));
}

TEST_F(JsonExtensionsTest, DeepCopySharesNothing) {
  JsonPtr src = Load("{\"a\":[1,{\"b\":\"s\"}],\"n\":null,\"e\":{}}");
  JsonPtr copy = Extensions::DeepCopyJson(src);
  EXPECT_TRUE(JsonData::DeepEquals(src.get(), copy.get()));
  // The copy is changed at two depths, inside the object held by the array and in the array
  // itself; a node shared at either level would show up in the source text.
  copy->Get("a")->At(1)->Set("b", JsonData::New(2));
  copy->Get("a")->Add(JsonData::New(3));
  EXPECT_EQ(Text(src), "{\"a\":[1,{\"b\":\"s\"}],\"n\":null,\"e\":{}}");
  EXPECT_EQ(Extensions::DeepCopyJson(nullptr), nullptr);
}

TEST_F(JsonExtensionsTest, AddChildrenSharesAndRemoveComparesIdentity) {
  JsonPtr root = Load("{\"a\":{\"v\":1},\"b\":2}");
  JsonPtr data = Load("{\"b\":0,\"c\":3}");
  // The first argument receives the children of the second: b keeps its place and takes the value
  // 2, c is left alone, and a is appended.
  Extensions::AddChildren(data, root);
  EXPECT_EQ(Text(data), "{\"b\":2,\"c\":3,\"a\":{\"v\":1}}");
  EXPECT_EQ(data->Get("a"), root->Get("a"));  // the same node

  JsonPtr array = Load("[1,1,1]");
  JsonPtr second = array->At(1);
  Extensions::TryRemove(array, JsonData::New(1));  // equal but not the same: nothing
  EXPECT_EQ(array->Count(), 3);
  Extensions::TryRemove(array, second);
  EXPECT_EQ(array->Count(), 2);
  // The three elements have equal values, so just the pointer shows that the middle one went and
  // the former third moved up.
  EXPECT_NE(array->At(1), second);

  // Removal by node also works on an object: the entry that holds this very node goes. It matches
  // because AddChildren shared it, and root keeps its own entry.
  Extensions::TryRemove(data, root->Get("a"));
  EXPECT_EQ(Text(data), "{\"b\":2,\"c\":3}");
  Extensions::TryRemove(data, "c");
  Extensions::TryRemove(array, "c");  // not an object: nothing
  EXPECT_EQ(Text(data), "{\"b\":2}");

  std::vector<std::string> keys;
  Extensions::Enumerate(root, [&](const std::string& k, const JsonPtr&) { keys.push_back(k); });
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
}

TEST_F(JsonExtensionsTest, ArraySearches) {
  JsonPtr array = Load("[5,{\"id\":\"12\"},{\"id\":12.9},{\"id\":12},{\"name\":\"x\",\"id\":\"a\"}]");
  // The number at index 0 is passed over because it is not an object. The text "12" at index 1
  // converts to 12, so it wins over the two numeric ids behind it.
  EXPECT_EQ(Extensions::FindObjectArrayElement(array, "id", 12), array->At(1));
  EXPECT_EQ(Extensions::FindObjectArrayElement(array, "id", "a"), array->At(4));
  EXPECT_EQ(Extensions::FindObjectArrayElement(array, "id", "A"), nullptr);
  EXPECT_EQ(Extensions::FindObjectArrayElement(array, "id", 13), nullptr);
  // This form hands the id node to the predicate instead of the element. The ids at 1 and 2 are a
  // string and a double, so the int at index 3 is the first to match.
  JsonPtr thirdMatch = Extensions::FindObjectArrayElement(
      array, "id", [](const JsonPtr& id) { return id->IsInt(); });
  EXPECT_EQ(thirdMatch, array->At(3));
  EXPECT_EQ(Extensions::FindArrayElement(array, [](const JsonPtr& e) { return e->IsInt(); }), array->At(0));
  EXPECT_EQ(Extensions::FindArrayElement(Load("{}"), [](const JsonPtr&) { return true; }), nullptr);
  JsonPtr doubles = Load("[{\"id\":12.9}]");
  // A double id is cut to a whole number before the comparison, so 12.9 matches 12.
  EXPECT_EQ(Extensions::FindObjectArrayElement(doubles, "id", 12), doubles->At(0));
}

TEST_F(JsonExtensionsTest, DebugTextListsKindsRightAligned) {
  // One line per node, parents before children, with the kind right-aligned to 14 columns: 8
  // blanks and Object, 11 blanks and Int. Keys and values are left out, and the heading appears
  // when a label is given.
  EXPECT_EQ(Extensions::ToDebug(Load("{\"a\":[1]}"), "t"),
            "t:\n"
            "        Object\n"
            "         Array\n"
            "           Int\n");
  EXPECT_EQ(Extensions::ToDebug(Load("[\"s\",null]")),
            "         Array\n"
            "        String\n"
            "          None\n");
}

TEST_F(JsonExtensionsTest, DeepProgrammaticTreesAreCutNotOverflowed) {
  // A node that contains itself would recurse for ever.
  JsonPtr loop = JsonData::NewArray();
  loop->Add(loop);
  std::vector<std::string> messages;
  EXPECT_EQ(Extensions::SafeToJson(loop, [&](const std::string& m) { messages.push_back(m); }), "");
  // The first message is the fault; the summary of SafeToJson comes after it.
  EXPECT_EQ(messages.front(), "Nesting too deep");
  EXPECT_FALSE(Extensions::ToDebug(loop).empty());
  EXPECT_FALSE(loop->ToString().empty());
  loop->Clear();  // break the cycle so the nodes are freed
}

}  // namespace
