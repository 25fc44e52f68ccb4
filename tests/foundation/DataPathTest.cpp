/*
 * Checks paths written as text, such as a.b[2].c, from parsing to reading and writing real data. A
 * path keeps its element texts beside a parallel list of optional integer indices, and the walks
 * follow these steps through registered types, live objects, plain values or JSON nodes. In the
 * walks a missing member gives an empty or false result, while an index outside an existing list
 * throws. The walk tests share one shelf that SetUp builds anew for each test. The AnyValue tests
 * stand apart and cover a tree of simple values, arrays and objects.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "foundation/datapath/AnyValue.h"
#include "foundation/datapath/DataPath.h"
#include "foundation/datapath/DataPathExtensions.h"
#include "foundation/datapath/JsonDataPath.h"

// Registered types for data path walks: a holder with a list of records.
struct DpRecord {
  ENGINE_STRUCT(DpRecord)
  std::string _name;
  std::vector<int32_t> _values;
};

// The object the walks start from. It reaches records in three ways, through a list, a direct
// member and a reference to another shelf, so that each kind of step can be tested.
class DpShelf : public engine::Behaviour {
  ENGINE_TYPE(DpShelf, engine::Behaviour)
 public:
  std::vector<DpRecord> _records;
  DpRecord _main;
  // Null until a test sets it, which the null reference check relies on.
  engine::Ref<DpShelf> _next;
  // Returns by value on purpose for these tests: a change made to the result does not reach _main
  // unless it is handed to SetCopy.
  DpRecord GetCopy() const { return _main; }
  void SetCopy(DpRecord r) { _main = std::move(r); }
};

ENGINE_REGISTER_STRUCT(DpRecord) {
  t.Field("_name", &DpRecord::_name);
  t.Field("_values", &DpRecord::_values);
}
ENGINE_REGISTER_TYPE(DpShelf) {
  t.Field("_records", &DpShelf::_records);
  t.Field("_main", &DpShelf::_main);
  t.Field("_next", &DpShelf::_next);
  t.Property("_pCopy", &DpShelf::GetCopy, &DpShelf::SetCopy);
  // Registered without a setter, so a changed copy has no way back to the object.
  t.Property("_pFixedCopy", &DpShelf::GetCopy);
  // Also read-only, but it yields a reference, so writes beyond it land on the object it names and
  // need no setter here.
  t.Property("_pNext", [](const DpShelf& s) { return s._next; });
}

namespace {

using engine::TypeDesc;
using engine::Value;
using VeltoEngine::AnyValue;
using VeltoEngine::DataPath;
using VeltoEngine::EAnyValueType;
namespace Dpx = VeltoEngine::DataPathExtensions;
using Indices = std::vector<std::optional<int32_t>>;

TEST(DataPathTest, ParsesAndRendersTextForms) {
  struct Case {
    const char* input;
    std::vector<std::string> elements;
    Indices indices;
    const char* rendered;
  };
  // An element gets an index when its text reads as a 32-bit integer, with or without brackets, so
  // "a.2" and "a[2]" render alike. The element keeps its text, "007", while rendering uses the
  // number, 7. 2147483648 is one past the largest int32, so it stays a name and is rendered after
  // a dot.
  const std::vector<Case> cases = {
      {"a.b[2].c", {"a", "b", "2", "c"}, {std::nullopt, std::nullopt, 2, std::nullopt}, "a.b[2].c"},
      {" a . b [ 2 ] ", {"a", "b", "2"}, {std::nullopt, std::nullopt, 2}, "a.b[2]"},
      {"[0]", {"0"}, {0}, "[0]"},
      {"a.2", {"a", "2"}, {std::nullopt, 2}, "a[2]"},
      {"a..b", {"a", "b"}, {std::nullopt, std::nullopt}, "a.b"},
      {"a[007]", {"a", "007"}, {std::nullopt, 7}, "a[7]"},
      {"a[+3]", {"a", "+3"}, {std::nullopt, 3}, "a[3]"},
      {"a[-1]", {"a", "-1"}, {std::nullopt, -1}, "a[-1]"},
      {"a[-2147483648]", {"a", "-2147483648"}, {std::nullopt, INT32_MIN}, "a[-2147483648]"},
      {"a[2147483648]", {"a", "2147483648"}, {std::nullopt, std::nullopt}, "a.2147483648"},
      {"x.]", {"x", ""}, {std::nullopt, std::nullopt}, "x."},
      {"", {}, {}, ""},
  };
  for (const Case& c : cases) {
    DataPath path(c.input);
    EXPECT_EQ(path._pElements(), c.elements) << c.input;
    EXPECT_EQ(path._pIndices(), c.indices) << c.input;
    EXPECT_EQ(path._pFullPath(), c.rendered) << c.input;
    EXPECT_EQ(path.ToString(), c.rendered);
    // The rendered form parses back to the same path (an empty member name
    // renders as nothing, so it cannot come back).
    if (std::find(c.elements.begin(), c.elements.end(), "") == c.elements.end()) {
      // Indices are compared rather than elements, because "007" renders as [7] and comes back as
      // "7".
      EXPECT_EQ(DataPath(path._pFullPath())._pIndices(), path._pIndices()) << c.input;
    }
  }
  DataPath index(5);
  EXPECT_EQ(index._pFullPath(), "[5]");
  EXPECT_EQ(index._pElements(), std::vector<std::string>{"5"});
}

TEST(DataPathTest, ParentsCombinationsAndSubpaths) {
  DataPath path("a.b[2].c");
  // Each call drops the last step: a.b[2].c gives a.b[2], then a.b. A single step or an empty path
  // gives the empty path.
  DataPath parent = DataPath::GetParent(path);
  EXPECT_EQ(parent._pFullPath(), "a.b[2]");
  EXPECT_EQ(DataPath::GetParent(parent)._pFullPath(), "a.b");
  DataPath single = DataPath::GetParent(DataPath("a"));
  EXPECT_TRUE(single._pIsEmpty());
  EXPECT_EQ(single._pFullPath(), "");
  EXPECT_TRUE(DataPath::GetParent(DataPath())._pIsEmpty());
  // A member name ending in ']' does not throw the text out of step.
  DataPath odd("x[1].a]]");
  EXPECT_EQ(DataPath::GetParent(odd)._pFullPath(), "x[1]");

  // The separator depends on what follows: an index is joined directly, a name after a dot, and
  // nothing is put before the first step of an empty path.
  EXPECT_EQ(DataPath::Combine(DataPath("a"), "[3].x")._pFullPath(), "a[3].x");
  EXPECT_EQ(DataPath::Combine(DataPath(), "x")._pFullPath(), "x");
  EXPECT_EQ(DataPath::Combine(DataPath("a"), 4)._pFullPath(), "a[4]");
  EXPECT_EQ(DataPath::Combine(path, DataPath("d[0]"))._pFullPath(), "a.b[2].c.d[0]");
  EXPECT_EQ(DataPath::Combine(path, nullptr)._pFullPath(), "a.b[2].c");
  // Passing the same path on both sides must double its four steps, so the input has to stay
  // intact while the result is built.
  EXPECT_EQ(DataPath::Combine(path, path)._pFullPath(), "a.b[2].c.a.b[2].c");

  EXPECT_EQ(path.Subpath(1)._pFullPath(), "b[2].c");
  // The arguments are a start and a count, both in steps rather than characters: "b" and "[2]" are
  // two steps.
  EXPECT_EQ(path.Subpath(1, 2)._pFullPath(), "b[2]");
  EXPECT_EQ(path.Subpath(2)._pFullPath(), "[2].c");
  // Three steps remain from position 1, so a count of 100 is cut to 3.
  EXPECT_EQ(path.Subpath(1, 100)._pFullPath(), "b[2].c");
  EXPECT_TRUE(path.Subpath(4)._pIsEmpty());
  // The start and count added together exceed int32, so the range check must not rest on their
  // 32-bit sum.
  EXPECT_TRUE(path.Subpath(INT32_MAX, INT32_MAX)._pIsEmpty());
  EXPECT_THROW(path.Subpath(-1), std::out_of_range);

  EXPECT_EQ(Dpx::GetLastElement(path), "c");
  EXPECT_EQ(Dpx::GetLastIndex(parent), 2);
  // An empty path has no last step to return, and that is an error here, unlike asking for its
  // parent.
  EXPECT_THROW(Dpx::GetLastElement(DataPath()), std::out_of_range);
  EXPECT_THROW(Dpx::GetLastIndex(DataPath()), std::out_of_range);
}

class DataPathWalkTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The base SetUp has to come first, as the shelf is a component on an engine game object.
    _shelf = engine::GameObject::Create("Shelf")->AddComponent<DpShelf>();
    _shelf->_records = {{"first", {1, 2}}, {"second", {3}}};
    _shelf->_main = {"main", {9}};
  }
  DpShelf* _shelf = nullptr;
};

TEST_F(DataPathWalkTest, ReadsTypesAndValues) {
  const TypeDesc* shelf = &TypeDesc::Of<DpShelf>();
  EXPECT_EQ(Dpx::GetType(DataPath("_records[0]._name"), shelf), &TypeDesc::Of<std::string>());
  EXPECT_EQ(Dpx::GetType(DataPath("_records"), shelf), &TypeDesc::Of<std::vector<DpRecord>>());
  // This walk uses declared types alone, so it gets through _next although no shelf is assigned to
  // it.
  EXPECT_EQ(Dpx::GetType(DataPath("_next._main._values[0]"), shelf), &TypeDesc::Of<int32_t>());
  EXPECT_EQ(Dpx::GetType(DataPath("_pCopy._name"), shelf), &TypeDesc::Of<std::string>());
  EXPECT_EQ(Dpx::GetType(DataPath(), shelf), shelf);
  // A record is not a list, so an index step finds no type; the value walk below answers with an
  // empty value for the same path.
  EXPECT_EQ(Dpx::GetType(DataPath("_main[0]"), shelf), nullptr);
  EXPECT_EQ(Dpx::GetType(DataPath("_absent._name"), shelf), nullptr);

  EXPECT_EQ(Dpx::GetValue(DataPath("_records[1]._name"), _shelf).As<std::string>(), "second");
  EXPECT_EQ(Dpx::GetValue(DataPath("_records[0]._values[1]"), _shelf).As<int32_t>(), 2);
  EXPECT_EQ(Dpx::GetValue(DataPath("_pCopy._name"), _shelf).As<std::string>(), "main");
  // The first step already fails, and the remaining ones neither throw nor turn the empty result
  // into something else.
  EXPECT_TRUE(Dpx::GetValue(DataPath("_absent[0]._name"), _shelf).IsEmpty());
  EXPECT_TRUE(Dpx::GetValue(DataPath("_main[0]"), _shelf).IsEmpty());
  EXPECT_TRUE(Dpx::GetValue(DataPath("_next._main"), _shelf).IsEmpty());  // a null reference
  // The list exists but holds two records, so position 5 is a caller's error and throws instead of
  // reading as empty.
  EXPECT_THROW(Dpx::GetValue(DataPath("_records[5]._name"), _shelf), std::out_of_range);
  EXPECT_THROW(Dpx::GetValue(DataPath("_records[-1]"), _shelf), std::out_of_range);
  // Through a reference to another object.
  DpShelf* other = engine::GameObject::Create("Other")->AddComponent<DpShelf>();
  other->_main._name = "other";
  _shelf->_next = engine::Ref<DpShelf>(other);
  EXPECT_EQ(Dpx::GetValue(DataPath("_next._main._name"), _shelf).As<std::string>(), "other");
  // Plain values as roots; an empty path gives the root itself.
  std::vector<int32_t> numbers{4, 5};
  // A plain vector has no object to start from, so ReflectTarget::Of pairs it with its type for
  // the walk.
  EXPECT_EQ(Dpx::GetValue(DataPath("[1]"), VeltoEngine::ReflectTarget::Of(numbers)).As<int32_t>(), 5);
  EXPECT_TRUE(Dpx::GetValue(DataPath("x"), VeltoEngine::ReflectTarget::Of(numbers)).IsEmpty());
  EXPECT_EQ(Dpx::GetValue(DataPath(), VeltoEngine::ReflectTarget::Of(numbers)), Value(numbers));
  // Paths that lead nowhere must stay silent in the log as well.
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(DataPathWalkTest, WritesInPlaceOrNotAtAll) {
  EXPECT_TRUE(Dpx::SetValue(DataPath("_records[1]._name"), _shelf, Value(std::string("renamed"))));
  EXPECT_EQ(_shelf->_records[1]._name, "renamed");
  EXPECT_TRUE(Dpx::SetValue(DataPath("_main._values[0]"), _shelf, Value(int32_t{10})));
  EXPECT_EQ(_shelf->_main._values[0], 10);
  // Writing to a list member replaces the whole list, so its length may change, here from two
  // elements to three.
  EXPECT_TRUE(Dpx::SetValue(DataPath("_records[0]._values"), _shelf, Value(engine::Array<int32_t>{5, 6, 7})));
  EXPECT_EQ(_shelf->_records[0]._values, (std::vector<int32_t>{5, 6, 7}));

  // Missing steps and an empty path change nothing and raise nothing.
  const std::vector<DpRecord> before = _shelf->_records;
  EXPECT_FALSE(Dpx::SetValue(DataPath("_records[0]._missing._name"), _shelf, Value(std::string("x"))));
  EXPECT_FALSE(Dpx::SetValue(DataPath("_absent._name"), _shelf, Value(std::string("x"))));
  EXPECT_FALSE(Dpx::SetValue(DataPath("_main[0]"), _shelf, Value(std::string("x"))));
  // An empty path can be read, giving the root, but not written, since there is no last step to
  // assign to.
  EXPECT_FALSE(Dpx::SetValue(DataPath(), _shelf, Value(std::string("x"))));
  // The copy was taken after the writes above, so this compares against {5, 6, 7}.
  EXPECT_EQ(_shelf->_records[0]._values, before[0]._values);
  // A value of the wrong type or an index outside the list raises.
  EXPECT_THROW(Dpx::SetValue(DataPath("_records[0]._name"), _shelf, Value(int32_t{3})), std::invalid_argument);
  EXPECT_THROW(Dpx::SetValue(DataPath("_records[2]._name"), _shelf, Value(std::string("x"))), std::out_of_range);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(DataPathWalkTest, WritesThroughAPropertyGoBackThroughItsSetter) {
  // The property hands out a copy: the changed copy goes back through the setter.
  EXPECT_TRUE(Dpx::SetValue(DataPath("_pCopy._name"), _shelf, Value(std::string("kept"))));
  EXPECT_EQ(_shelf->_main._name, "kept");
  // The element is changed inside the copied record, then the whole record goes back, so the list
  // {9} in _main becomes {40}.
  EXPECT_TRUE(Dpx::SetValue(DataPath("_pCopy._values[0]"), _shelf, Value(int32_t{40})));
  EXPECT_EQ(_shelf->_main._values, (std::vector<int32_t>{40}));
  // A read-only property cannot take the change back: refused, nothing changes.
  const DpRecord before = _shelf->_main;
  EXPECT_FALSE(Dpx::SetValue(DataPath("_pFixedCopy._name"), _shelf, Value(std::string("lost"))));
  // The copy's list could take the 9, but the result has to report the lost write as false;
  // success at the last step is not enough.
  EXPECT_FALSE(Dpx::SetValue(DataPath("_pFixedCopy._values[0]"), _shelf, Value(int32_t{9})));
  EXPECT_EQ(_shelf->_main._name, before._name);
  EXPECT_EQ(_shelf->_main._values, before._values);
  // A read-only reference names the object itself, which takes the write.
  _shelf->_next = engine::GameObject::Create("Next")->AddComponent<DpShelf>();
  EXPECT_TRUE(Dpx::SetValue(DataPath("_pNext._main._name"), _shelf, Value(std::string("next"))));
  EXPECT_EQ(_shelf->_next->_main._name, "next");
}

TEST(DataPathJsonTest, LooksUpNodesByPath) {
  VeltoEngine::JsonPtr root = Extensions::LoadJson(R"({"a":{"b":[10,{"c":"found"}]}})");
  ASSERT_NE(root, nullptr);
  // Index 1 picks the second entry of b, the object, and c is then looked up inside it.
  VeltoEngine::JsonPtr node = Extensions::TryGet(root, DataPath("a.b[1].c"));
  ASSERT_NE(node, nullptr);
  std::string text;
  EXPECT_TRUE(Extensions::TryGetStringValue(node, text));
  EXPECT_EQ(text, "found");
}

TEST(AnyValueTest, KindsAndSafeReads) {
  auto simple = AnyValue::NewSimple("text");
  EXPECT_EQ(simple->_pType(), EAnyValueType::SIMPLE);
  int32_t length = 7;
  EXPECT_FALSE(simple->TryGetArrayLength(length));
  // A failed read overwrites the output with 0, so the earlier 7 cannot be mistaken for a length.
  EXPECT_EQ(length, 0);
  EXPECT_THROW(simple->Count(), VeltoEngine::NotImplementedError);
  // A default-constructed value has no count either and throws the same error as a simple one.
  EXPECT_THROW(AnyValue().Count(), VeltoEngine::NotImplementedError);
  std::string value;
  EXPECT_TRUE(simple->TryGetSimpleValue(value));
  EXPECT_EQ(value, "text");
  simple->_pSimpleValue("changed");
  EXPECT_EQ(simple->_pType(), EAnyValueType::SIMPLE);
  // Changing a simple value as if it were a container throws, while the Try reads merely return
  // false.
  EXPECT_THROW(simple->Add(AnyValue::NewSimple("x")), std::logic_error);
  EXPECT_THROW(simple->Clear(), std::logic_error);
  EXPECT_TRUE(VeltoEngine::AnyValueExtensions::IsSimple(simple->_pType()));
  EXPECT_FALSE(VeltoEngine::AnyValueExtensions::IsArray(simple->_pType()));
}

TEST(AnyValueTest, ArraysAndObjects) {
  auto array = AnyValue::NewArray();
  auto first = AnyValue::NewSimple("1");
  array->Add(first);
  array->Add(AnyValue::NewSimple("2"));
  EXPECT_EQ(array->Count(), 2);
  AnyValue::Node element;
  EXPECT_FALSE(array->TryGetArrayElement(2, element));
  EXPECT_EQ(element, nullptr);
  EXPECT_FALSE(array->TryGetArrayElement(-1, element));
  EXPECT_TRUE(array->TryGetArrayElement(0, element));
  // The array hands back the very node that was added, not a copy, so changes through one pointer
  // show through the other.
  EXPECT_EQ(element, first);
  EXPECT_EQ(array->IndexOf(first), 0);
  array->Insert(0, AnyValue::NewSimple("0"));
  // Inserting at the front moves the old first node to position 1 and makes three entries, which
  // puts position 3 just past the end.
  EXPECT_EQ((*array)[1], first);
  EXPECT_THROW(array->Insert(9, first), std::out_of_range);
  EXPECT_THROW((*array)[3], std::out_of_range);
  EXPECT_TRUE(array->Remove(first));
  EXPECT_FALSE(array->Contains(first));
  EXPECT_THROW(array->Set("key", first), std::logic_error);
  array->Clear();
  EXPECT_EQ(array->Count(), 0);

  auto object = AnyValue::NewObject();
  object->Set("k", AnyValue::NewSimple("a"));
  // Set replaces the value of an existing key, so the count stays at 1, whereas Add further down
  // refuses a key that is present.
  object->Set("k", AnyValue::NewSimple("b"));
  EXPECT_EQ(object->Count(), 1);
  AnyValue::Node field;
  ASSERT_TRUE(object->TryGetObjectField("k", field));
  EXPECT_EQ(field->_pSimpleValue(), "b");
  // Keys are compared with case, so "K" does not find "k".
  EXPECT_FALSE(object->TryGetObjectField("K", field));
  EXPECT_THROW(object->Add("k", first), std::invalid_argument);
  object->Add({"m", first});
  EXPECT_TRUE(object->Contains(AnyValue::Pair{"m", first}));
  EXPECT_EQ(object->Keys(), (std::vector<std::string>{"k", "m"}));
  // A node without a key can go into an array but not into an object.
  EXPECT_THROW(object->Add(first), std::logic_error);
  // Asking the wrong kind of value for a field returns false instead of throwing.
  EXPECT_FALSE(array->TryGetObjectField("k", field));
  std::vector<std::pair<std::string, AnyValue::Node>> pairs(1);
  // The object has two fields and the target one slot, so the copy is refused.
  EXPECT_THROW(object->CopyTo(pairs, 0), std::out_of_range);
}

}  // namespace
