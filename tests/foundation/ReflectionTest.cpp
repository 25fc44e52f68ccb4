/*
 * Checks access to members by name at run time: reading, testing and writing fields and
 * properties, indexing sequences, parsing enum names and finding registered text-list functions. A
 * small family of types is declared and then registered, and lookups work on the descriptions that
 * the registration blocks build. The fixture gives each of its tests a fresh RxHolder on a game
 * object, while plain structs and sequences are reached through a ReflectTarget. A write finds the
 * member, converts the value to the member's type and stores it. Depending on the kind of failure,
 * it raises an exception, or it stays silent unless the caller asks for a log entry.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Array.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "foundation/reflection/EnumUtils.h"
#include "foundation/reflection/ReflectionExtensions.h"
#include "foundation/reflection/StringSetAttribute.h"

// Small registered types for reflective access.
enum class RxShade { DARK = 0, LIGHT = 1, PALE = 4 };

struct RxPoint {
  ENGINE_STRUCT(RxPoint)
  int32_t _x = 0;
  std::vector<int32_t> _tags;
};

struct RxPoint3 : RxPoint {
  ENGINE_STRUCT_DERIVED(RxPoint3, RxPoint)
  int32_t _z = 0;
};

// The accessors reach the private _x without reflection, so a test can tell which of the two _x
// fields a write by name has changed.
class RxBase : public engine::Behaviour {
  ENGINE_TYPE(RxBase, engine::Behaviour)
 public:
  int32_t BaseX() const { return _x; }
  void SetBaseX(int32_t v) { _x = v; }

 private:
  int32_t _x = 11;  // private on the base; still found through derived types
};

class RxHolder : public RxBase {
  ENGINE_TYPE(RxHolder, RxBase)
 public:
  int32_t _x = 22;  // hidden by the base's _x for lookups by name
  int64_t _count = 5;
  int32_t _plain = 0;
  engine::Array<int32_t> _numbers;
  std::vector<int32_t> _list{7, 8};
  std::vector<std::string> _names;
  RxPoint _point;
  // Not registered as a field; it is reached by name through _pSpeed, which runs the getter and
  // setter.
  float _speed = 1.5f;
  float GetSpeed() const { return _speed; }
  void SetSpeed(float v) { _speed = v; }
  int32_t GetDoubled() const { return _plain * 2; }
};

// The names and numbers repeat the enum by hand and must be kept in step with it. The gap between
// 1 and 4 gives EnumUtilsTest an undefined number to try.
ENGINE_REGISTER_ENUM(RxShade, {{"DARK", 0}, {"LIGHT", 1}, {"PALE", 4}});
ENGINE_REGISTER_STRUCT(RxPoint) {
  t.Field("_x", &RxPoint::_x);
  t.Field("_tags", &RxPoint::_tags);
}
// Registers just _z; _x and _tags are found through the base named in ENGINE_STRUCT_DERIVED.
ENGINE_REGISTER_STRUCT(RxPoint3) { t.Field("_z", &RxPoint3::_z); }
ENGINE_REGISTER_TYPE(RxBase) { t.Field("_x", &RxBase::_x); }
ENGINE_REGISTER_TYPE(RxHolder) {
  t.Field("_x", &RxHolder::_x);
  t.Field("_count", &RxHolder::_count);
  t.Field("_plain", &RxHolder::_plain);
  t.Field("_numbers", &RxHolder::_numbers);
  t.Field("_list", &RxHolder::_list);
  t.Field("_names", &RxHolder::_names);
  t.Field("_point", &RxHolder::_point);
  t.Property("_pSpeed", &RxHolder::GetSpeed, &RxHolder::SetSpeed);
  // Registered without a setter, so the property is read-only and a write to it raises
  // std::invalid_argument.
  t.Property("_pDoubled", &RxHolder::GetDoubled);
}

namespace {

using engine::TypeDesc;
using engine::Value;
using VeltoEngine::ReflectTarget;

class ReflectionTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The object's name matters: logged errors are expected to contain it, as in "not found on
    // Holder".
    _holder = engine::GameObject::Create("Holder")->AddComponent<RxHolder>();
  }
  RxHolder* _holder = nullptr;
};

TEST_F(ReflectionTest, MembersAreReadBaseFirstAndPropertiesRunTheirGetter) {
  // The base class's private _x wins over the derived class's own _x.
  EXPECT_EQ(Extensions::GetFieldOrProperty(_holder, "_x").As<int32_t>(), 11);
  EXPECT_EQ(Extensions::GetFieldOrProperty(_holder, "_count").As<int64_t>(), 5);
  EXPECT_EQ(Extensions::GetFieldOrProperty(_holder, "_pSpeed").As<float>(), 1.5f);
  _holder->_plain = 21;
  EXPECT_EQ(Extensions::GetFieldOrProperty(_holder, "_pDoubled").As<int32_t>(), 42);

  // A missing name gives an empty Value and no log entry. Passing true adds the error, but the
  // result is still an empty Value and not an exception.
  EXPECT_TRUE(Extensions::GetFieldOrProperty(_holder, "_missing").IsEmpty());
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
  EXPECT_TRUE(Extensions::GetFieldOrProperty(_holder, "_missing", true).IsEmpty());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Property \"_missing\" not found on Holder"));

  // Values of registered structs have members too.
  RxPoint point;
  point._x = 3;
  EXPECT_EQ(Extensions::GetFieldOrProperty(ReflectTarget::Of(point), "_x").As<int32_t>(), 3);
  // A base struct's field is reached through the derived struct.
  RxPoint3 point3;
  // The target refers to point3 itself, so the writes show up in the local variable.
  Extensions::SetFieldOrProperty(ReflectTarget::Of(point3), "_x", Value(int32_t{6}));
  Extensions::SetFieldOrProperty(ReflectTarget::Of(point3), "_z", Value(int32_t{8}));
  EXPECT_EQ(point3._x, 6);
  EXPECT_EQ(point3._z, 8);
  EXPECT_TRUE(Extensions::Is(ReflectTarget::Of(point3), &RxPoint::StaticType()));
  // A value held in an engine::Value is reached in place.
  Value held(point3);
  // If the target worked on a copy of the held value, the tags read back from held would still be
  // empty. The write also turns an array into the vector that the member needs.
  Extensions::SetFieldOrProperty(ReflectTarget(held), "_tags", Value(engine::Array<int32_t>{1, 2}));
  EXPECT_EQ(held.TryGet<RxPoint3>()->_tags, (std::vector<int32_t>{1, 2}));
}

TEST_F(ReflectionTest, MemberTestsAndDeclaredTypes) {
  const engine::TypeInfo* type = &RxHolder::StaticType();
  // The declared type must match exactly: _count is an int64_t, so asking for an int32_t finds
  // nothing, although the two can be converted on a write.
  EXPECT_FALSE(Extensions::HasFieldOrProperty(type, "_count", &TypeDesc::Of<int32_t>()));
  EXPECT_TRUE(Extensions::HasFieldOrProperty(type, "_count", &TypeDesc::Of<int64_t>()));
  EXPECT_TRUE(Extensions::HasFieldOrProperty(type, "_count"));
  EXPECT_TRUE(Extensions::HasFieldOrProperty(type, "_pSpeed", &TypeDesc::Of<float>()));
  EXPECT_FALSE(Extensions::HasFieldOrProperty(type, "_nothing"));
  // A predicate that refuses the field still lets a property through, and the reverse.
  auto refuse = [](const engine::FieldInfo&) { return false; };
  // The predicate is asked about fields only, and a null one for properties sets no condition. So
  // _count is refused, with no property of that name to fall back on, while _pSpeed passes.
  EXPECT_FALSE(Extensions::HasFieldOrProperty(type, "_count", refuse, nullptr));
  EXPECT_TRUE(Extensions::HasFieldOrProperty(type, "_pSpeed", refuse, nullptr));
  EXPECT_TRUE(Extensions::HasFieldOrProperty(_holder, "_x"));

  // Descriptors are compared by address, which relies on there being one TypeDesc per type.
  EXPECT_EQ(Extensions::GetFieldOrPropertyType(type, "_names"), &TypeDesc::Of<std::vector<std::string>>());
  EXPECT_EQ(Extensions::GetFieldOrPropertyType(type, "_pSpeed"), &TypeDesc::Of<float>());
  EXPECT_EQ(Extensions::GetFieldOrPropertyType(type, "_nope", true), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Property \"_nope\" not found on type RxHolder!"));
  // Lookups without instance members find nothing: there are no static members.
  EXPECT_EQ(Extensions::GetFieldInfo(type, "_count", VeltoEngine::STATIC | VeltoEngine::PUBLIC), nullptr);
  // _count is a field, and this lookup covers properties alone.
  EXPECT_EQ(Extensions::GetPropertyInfo(type, "_count"), nullptr);
  EXPECT_NE(Extensions::GetPropertyInfo(type, "_pSpeed"), nullptr);
}

TEST_F(ReflectionTest, WritesConvertBetweenArraysAndLists) {
  // A list into an array member gives a new array.
  Extensions::SetFieldOrProperty(_holder, "_numbers", Value(std::vector<int32_t>{1, 2}));
  EXPECT_EQ(_holder->_numbers, (engine::Array<int32_t>{1, 2}));
  // An array into a list member refills the same list.
  const int32_t* listStorage = nullptr;
  // Reserving comes before data() is taken because it may move the storage. With room for four, a
  // refill with one element needs no new storage, so an unchanged address shows that the vector
  // was refilled and not replaced.
  _holder->_list.reserve(4);
  listStorage = _holder->_list.data();
  Extensions::SetFieldOrProperty(_holder, "_list", Value(engine::Array<int32_t>{3}));
  EXPECT_EQ(_holder->_list, (std::vector<int32_t>{3}));
  EXPECT_EQ(_holder->_list.data(), listStorage);
  // Elements convert to the member's element type; ones that do not fit raise.
  Extensions::SetFieldOrProperty(_holder, "_numbers", Value(std::vector<int64_t>{9, 10, 11}));
  EXPECT_EQ(_holder->_numbers, (engine::Array<int32_t>{9, 10, 11}));
  // The elements must be converted one by one, and a text does not fit an int32_t, so the write
  // raises instead of dropping the element.
  EXPECT_THROW(Extensions::SetFieldOrProperty(_holder, "_list", Value(std::vector<std::string>{"x"})),
               std::invalid_argument);
  // Nothing into a list member leaves it without elements.
  Extensions::SetFieldOrProperty(_holder, "_list", Value());
  EXPECT_TRUE(_holder->_list.empty());
  // Plain values and properties.
  Extensions::SetFieldOrProperty(_holder, "_pSpeed", Value(4.0f));
  EXPECT_EQ(_holder->_speed, 4.0f);
  Extensions::SetFieldOrProperty(_holder, "_x", Value(int32_t{99}));
  // Writes resolve a name base first, as reads do: the base's _x becomes 99 and the derived
  // class's own _x keeps 22.
  EXPECT_EQ(_holder->BaseX(), 99);
  EXPECT_EQ(_holder->_x, 22);
}

TEST_F(ReflectionTest, WriteErrorsAreLoggedOnRequestOrRaised) {
  // A sequence sent to a plain member does not raise. The last argument asks for the log entry,
  // and the member keeps its 0.
  Extensions::SetFieldOrProperty(_holder, "_plain", Value(engine::Array<int32_t>{1}), true);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Member is not array/list!, Field=_plain, Target=Holder"));
  EXPECT_EQ(_holder->_plain, 0);
  // Taken before the same write without the flag, so an equal count afterwards shows that it
  // failed silently.
  const size_t errors = log().Count(engine::LogType::Error);
  Extensions::SetFieldOrProperty(_holder, "_plain", Value(std::vector<int32_t>{1}));
  EXPECT_EQ(log().Count(engine::LogType::Error), errors);
  Extensions::SetFieldOrProperty(_holder, "_absent", Value(int32_t{1}), true);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Property \"_absent\" not found on Holder"));
  // A value of the wrong type, or a read-only property: the caller is told.
  EXPECT_THROW(Extensions::SetFieldOrProperty(_holder, "_plain", Value(std::string("text"))), std::invalid_argument);
  EXPECT_THROW(Extensions::SetFieldOrProperty(_holder, "_pDoubled", Value(int32_t{1})), std::invalid_argument);

  std::string error;
  bool stored = false;
  // Runs the conversion step directly, with callbacks for storing and for errors. The message
  // comes without the Field and Target parts that a write by name logs, and nothing is stored
  // after an error.
  Extensions::SetMember(
      &TypeDesc::Of<int32_t>(), Value(int32_t{0}), [&](const Value&) { stored = true; },
      Value(std::vector<int32_t>{1}), [&](const std::string& m) { error = m; });
  EXPECT_EQ(error, "Member is not array/list!");
  EXPECT_FALSE(stored);
}

TEST_F(ReflectionTest, ArrayAndListElementsByIndex) {
  _holder->_numbers = engine::Array<int32_t>{4, 5, 6};
  ReflectTarget numbers = ReflectTarget::Of(_holder->_numbers);
  EXPECT_TRUE(Extensions::IsArrayOrList(numbers));
  EXPECT_EQ(Extensions::GetArrayOrListSize(numbers), 3);
  EXPECT_EQ(Extensions::GetArrayOrListElement(numbers, 2).As<int32_t>(), 6);
  // The int64_t 40 is converted to the element type and lands in the holder's own array, since the
  // target refers to it.
  Extensions::SetArrayOrListElement(numbers, 0, Value(int64_t{40}));
  EXPECT_EQ(_holder->_numbers[0], 40);
  // Three elements allow the indexes 0 to 2, so 3 is the first one past the end. Reads and writes
  // refuse the same indexes.
  for (int32_t bad : {-1, 3, INT32_MAX}) {
    EXPECT_THROW(Extensions::GetArrayOrListElement(numbers, bad), std::out_of_range) << bad;
    EXPECT_THROW(Extensions::SetArrayOrListElement(numbers, bad, Value(int32_t{1})), std::out_of_range) << bad;
  }
  EXPECT_THROW(Extensions::SetArrayOrListElement(numbers, 1, Value(std::string("x"))), std::invalid_argument);

  // Other values: size 0, no element, nothing stored.
  int32_t plain = 3;
  ReflectTarget notSequence = ReflectTarget::Of(plain);
  EXPECT_FALSE(Extensions::IsArrayOrList(notSequence));
  EXPECT_EQ(Extensions::GetArrayOrListSize(notSequence), 0);
  EXPECT_TRUE(Extensions::GetArrayOrListElement(notSequence, 0).IsEmpty());
  // Writing an element to something that is not a sequence is ignored, unlike a bad index on a
  // real one, which raises.
  Extensions::SetArrayOrListElement(notSequence, 0, Value(int32_t{5}));
  EXPECT_EQ(plain, 3);
  // A target that refers to nothing is an error, whereas a plain int merely has size 0.
  EXPECT_THROW(Extensions::GetArrayOrListSize(ReflectTarget()), std::invalid_argument);

  EXPECT_EQ(Extensions::GetArrayOrListElementType(&TypeDesc::Of<std::vector<std::string>>()),
            &TypeDesc::Of<std::string>());
  EXPECT_EQ(Extensions::GetArrayOrListElementType(&TypeDesc::Of<engine::Array<RxPoint>>()), &TypeDesc::Of<RxPoint>());
  EXPECT_EQ(Extensions::GetArrayOrListElementType(&TypeDesc::Of<int32_t>()), nullptr);
}

TEST_F(ReflectionTest, IsTestsStrictBaseTypes) {
  const engine::TypeInfo* holder = &RxHolder::StaticType();
  // A type does not count as its own base, so callers that also accept the type itself must
  // compare for that separately.
  EXPECT_FALSE(Extensions::Is(holder, holder));
  EXPECT_TRUE(Extensions::Is(holder, &RxBase::StaticType()));
  EXPECT_TRUE(Extensions::Is(holder, &engine::ObjectTypeOf<engine::Object>()));
  EXPECT_FALSE(Extensions::Is(&RxBase::StaticType(), holder));
  EXPECT_TRUE(Extensions::Is(_holder, &RxBase::StaticType()));
  EXPECT_THROW(Extensions::Is(holder, nullptr), std::invalid_argument);
}

TEST(EnumUtilsTest, ParsesNamesAndDefinedNumbers) {
  struct Case {
    const char* input;
    bool parsed;
    RxShade value;
  };
  // Names are case-sensitive, and a number counts only if the enum defines it: 4 gives PALE, 2
  // fails. The twenty-digit number is too large for 64 bits and must fail without an exception.
  const std::vector<Case> cases = {
      {"LIGHT", true, RxShade::LIGHT}, {"1", true, RxShade::LIGHT},     {"4", true, RxShade::PALE},
      {"Missing", false, RxShade{}},   {"light", false, RxShade{}},     {"2", false, RxShade{}},
      {"99999999999999999999", false, RxShade{}}, {"", false, RxShade{}},
  };
  for (const Case& c : cases) {
    // Starts as PALE because a failed parse must overwrite it with RxShade{}, which is DARK; a
    // result left untouched would be noticed.
    RxShade out = RxShade::PALE;
    EXPECT_EQ(VeltoEngine::EnumUtils::ToEnum(c.input, out), c.parsed) << c.input;
    EXPECT_EQ(out, c.value) << c.input;
  }
  EXPECT_TRUE(VeltoEngine::EnumUtils::EnumHasValue<RxShade>("PALE"));
  // Only names count here, although ToEnum accepts "1" as LIGHT.
  EXPECT_FALSE(VeltoEngine::EnumUtils::EnumHasValue<RxShade>("1"));
}

TEST(StringSetAttributeTest, NamesAStaticTextListFunction) {
  using VeltoEngine::StringSetAttribute;
  const engine::TypeInfo& type = RxHolder::StaticType();
  StringSetAttribute::RegisterStringSetMethod(type, "Levels", [] {
    return std::optional<std::vector<std::string>>({"a", "b"});
  });
  // An empty optional is passed on as it is, so "no list" stays distinct from a list without
  // entries.
  StringSetAttribute::RegisterStringSetMethod(type, "Nothing", [] { return std::optional<std::vector<std::string>>(); });
  StringSetAttribute::MethodInfo withParameter;
  withParameter.name = "Filtered";
  // The parameter is what rules this method out: it is registered, yet the constructor rejects it
  // with the same message as an unknown name.
  withParameter.parameterCount = 1;
  withParameter.returnType = &TypeDesc::Of<engine::Array<std::string>>();
  StringSetAttribute::RegisterMethod(type, withParameter);

  EXPECT_EQ(StringSetAttribute(type, "Levels")._pStringSet(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(StringSetAttribute(type, "Nothing")._pStringSet(), std::nullopt);
  for (const char* bad : {"Filtered", "Unknown"}) {
    try {
      StringSetAttribute attribute(type, bad);
      // Reached only if the constructor did not throw; it records a failure and lets the loop go
      // on to the next name.
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("[StringSetAttribute] Invalid getStringSetMethod '") + bad + "' in type 'RxHolder'");
    }
  }
  // Registration goes through static functions, so the entries are removed by name to keep them
  // from showing up on RxHolder in later tests.
  for (const char* name : {"Levels", "Nothing", "Filtered"}) StringSetAttribute::UnregisterMethod(type, name);
}

}  // namespace
