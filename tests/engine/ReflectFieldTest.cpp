/*
 * Tests the engine's run-time type information, which lets code find, read and write the members
 * of a class by name. A TypeDesc describes a C++ type, a TypeInfo lists a class's members and its
 * base, and a FieldInfo moves data between an owner and a type-erased Value. The usual path is
 * StaticType, then a lookup by name, then Set, which converts the Value to the member's type or
 * refuses it, then Get to read the result. Descriptions are compared by address, and the type
 * registry is shared by the whole process, so what one test adds stays there for later ones.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContentTestTypes.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/testing/EngineTest.h"

namespace content_test {
namespace {

using engine::Array;
using engine::FieldInfo;
using engine::GameObject;
using engine::ObjectTypeOf;
using engine::Ref;
using engine::TypeDesc;
using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

class ReflectTest : public engine::testing::EngineTest {};

// Looks a member up through the bases too. The name has to exist, since the result is a reference;
// tests that expect a missing member call FindField themselves and compare with nullptr.
const FieldInfo& FieldOf(const TypeInfo& type, const char* name) {
  const FieldInfo* f = type.FindField(name);
  EXPECT_NE(f, nullptr) << name;
  return *f;
}

TEST_F(ReflectTest, EveryFieldTypeHasOneNamedDescription) {
  struct Case {
    // A reference, so that the table points at the shared description and does not copy it.
    const TypeDesc& desc;
    TypeKind kind;
    std::string name;
  };
  const std::vector<Case> cases = {
      {TypeDesc::Of<bool>(), TypeKind::Bool, "bool"},
      {TypeDesc::Of<int32_t>(), TypeKind::Int32, "int32"},
      {TypeDesc::Of<int64_t>(), TypeKind::Int64, "int64"},
      {TypeDesc::Of<uint64_t>(), TypeKind::UInt64, "uint64"},
      {TypeDesc::Of<float>(), TypeKind::Float, "float"},
      {TypeDesc::Of<double>(), TypeKind::Double, "double"},
      {TypeDesc::Of<std::string>(), TypeKind::String, "string"},
      {TypeDesc::Of<CtColour>(), TypeKind::Enum, "CtColour"},
      {TypeDesc::Of<engine::Vector3>(), TypeKind::Vector3, "Vector3"},
      {TypeDesc::Of<engine::Quaternion>(), TypeKind::Quaternion, "Quaternion"},
      {TypeDesc::Of<engine::Color>(), TypeKind::Color, "Color"},
      {TypeDesc::Of<CtObjective>(), TypeKind::Struct, "CtObjective"},
      {TypeDesc::Of<std::vector<CtObjective>>(), TypeKind::List, "List<CtObjective>"},
      {TypeDesc::Of<Array<float>>(), TypeKind::Array, "float[]"},
      {TypeDesc::Of<Ref<CtProbe>>(), TypeKind::ObjectRef, "Ref<CtProbe>"},
      {TypeDesc::Of<Ref<GameObject>>(), TypeKind::ObjectRef, "Ref<GameObject>"},
      {TypeDesc::Of<CtProbe>(), TypeKind::Object, "CtProbe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.desc.kind, c.kind) << c.name;
    // Names of compound types are built from their parts: a vector of CtObjective is
    // "List<CtObjective>", while an Array of float is "float[]".
    EXPECT_EQ(c.desc.Name(), c.name);
  }
  // One description per type: a declared type is compared by identity.
  EXPECT_EQ(&TypeDesc::Of<int32_t>(), &TypeDesc::Of<int>());
  EXPECT_NE(&TypeDesc::Of<int32_t>(), &TypeDesc::Of<int64_t>());
  // A field's declared type is the very object that Of returns, so callers can compare pointers
  // instead of names.
  EXPECT_EQ(FieldOf(CtEverything::StaticType(), "_int32").type, &TypeDesc::Of<int32_t>());
  // Generic arguments and element types.
  const TypeDesc& list = TypeDesc::Of<std::vector<std::string>>();
  EXPECT_EQ(list.element, &TypeDesc::Of<std::string>());
  ASSERT_EQ(list.typeArguments.size(), 1u);
  EXPECT_EQ(list.typeArguments[0], &TypeDesc::Of<std::string>());
  // A reference type leads to its class through target, as a list leads to its items through
  // element.
  EXPECT_EQ(TypeDesc::Of<Ref<CtProbe>>().target->Info(), &CtProbe::StaticType());
}

TEST_F(ReflectTest, MembersAreFoundBaseFirstIncludingPrivateOnes) {
  const TypeInfo& derived = CtDerived::StaticType();
  EXPECT_EQ(derived.base, &CtBase::StaticType());
  EXPECT_EQ(CtBase::StaticType().base, &engine::Behaviour::StaticType());
  EXPECT_EQ(engine::Behaviour::StaticType().base, &ObjectTypeOf<engine::Component>());
  EXPECT_EQ(ObjectTypeOf<engine::Component>().base, &ObjectTypeOf<engine::Object>());

  // The base's field of a shared name wins over the derived one.
  EXPECT_EQ(FieldOf(derived, "_shared").declaringType, &CtBase::StaticType());
  // FindDeclaredField looks at the class alone, which makes it the way to reach a derived field
  // whose name the base also uses.
  EXPECT_EQ(derived.FindDeclaredField("_shared")->declaringType, &derived);
  EXPECT_EQ(FieldOf(derived, "_hidden").declaringType, &CtBase::StaticType());
  EXPECT_EQ(derived.FindField("_missing"), nullptr);
  const TypeInfo& everything = CtEverything::StaticType();
  // The kind narrows the lookup: "_pSpeed" is found as a property but gives null when a field is
  // asked for.
  EXPECT_EQ(everything.FindField("_pSpeed", engine::MemberKind::Field), nullptr);
  EXPECT_NE(everything.FindField("_pSpeed", engine::MemberKind::Property), nullptr);
  EXPECT_EQ(everything.FindField("_speed", engine::MemberKind::Property), nullptr);

  std::vector<std::string> names;
  for (const FieldInfo* f : derived.AllFields()) names.push_back(f->name);
  // "_shared" appears twice because AllFields merges nothing: the first is the base's, the second
  // the derived class's own.
  EXPECT_EQ(names, (std::vector<std::string>{"_shared", "_hidden", "_shared", "_own"}));

  GameObject* go = GameObject::Create("Holder");
  auto* d = go->AddComponent<CtDerived>();
  EXPECT_EQ(FieldOf(derived, "_shared").Get(d), Value(int32_t{1}));
  EXPECT_EQ(FieldOf(derived, "_hidden").Get(d), Value(int32_t{2}));
  // The object holds two separate "_shared" fields, 1 in the base and 10 in the derived class.
  // Reflection picks the base's and sets it to 40, whereas d->_shared in C++ names the derived
  // one, which stays 10.
  EXPECT_TRUE(FieldOf(derived, "_shared").Set(d, Value(40)));
  EXPECT_EQ(d->BaseShared(), 40);
  EXPECT_EQ(d->_shared, 10);
}

TEST_F(ReflectTest, FieldsReadAndWriteThroughValuesWithCheckedConversions) {
  GameObject* go = GameObject::Create("Holder");
  auto* e = go->AddComponent<CtEverything>();
  const TypeInfo& type = CtEverything::StaticType();
  struct Case {
    const char* field;
    Value value;
    bool accepted;
    // What the field must read afterwards: the converted value if the write was accepted,
    // otherwise the default it was reset to.
    Value stored;
  };
  // A number is accepted only if the target can hold it: 3.0 fits an int32 but 3.5 does not, 2^40
  // is too large, -1 has no unsigned form and 1e39 is beyond the largest float. Text is not parsed
  // into numbers, and a bool does not take 1. An enum takes a member's name or its number, so 1
  // gives RED while 2, which belongs to no member, is refused.
  const std::vector<Case> cases = {
      {"_int32", Value(int64_t{7}), true, Value(int32_t{7})},
      {"_int32", Value(int64_t{1} << 40), false, Value(int32_t{0})},
      {"_int32", Value(3.0), true, Value(int32_t{3})},
      {"_int32", Value(3.5), false, Value(int32_t{0})},
      {"_int32", Value("12"), false, Value(int32_t{0})},
      {"_uint64", Value(int32_t{-1}), false, Value(uint64_t{0})},
      {"_uint64", Value(std::numeric_limits<uint64_t>::max()), true, Value(std::numeric_limits<uint64_t>::max())},
      {"_int64", Value(std::numeric_limits<uint64_t>::max()), false, Value(int64_t{0})},
      {"_float", Value(int32_t{2}), true, Value(2.0f)},
      {"_float", Value(1e39), false, Value(0.0f)},
      {"_double", Value(0.25f), true, Value(0.25)},
      {"_text", Value("hello"), true, Value("hello")},
      {"_flag", Value(1), false, Value(false)},
      {"_colour", Value("GREEN"), true, Value(CtColour::GREEN)},
      {"_colour", Value(1), true, Value(CtColour::RED)},
      {"_colour", Value(2), false, Value(CtColour::BLUE)},
      {"_colour", Value("PINK"), false, Value(CtColour::BLUE)},
      {"_v3", Value(engine::Vector3{1, 2, 3}), true, Value(engine::Vector3{1, 2, 3})},
      {"_v3", Value(engine::Vector2{1, 2}), false, Value(engine::Vector3{0, 0, 0})},
  };
  for (const Case& c : cases) {
    const FieldInfo& f = FieldOf(type, c.field);
    // Several cases share a field, so each starts from the default. A refused write then has a
    // known value to leave alone.
    EXPECT_TRUE(f.Set(e, Value::Default(*f.type)));
    EXPECT_EQ(f.Set(e, c.value), c.accepted) << c.field << " <- " << c.value.ToString();
    // A refused write must change nothing: after 3.5 the int32 field still reads 0, not a
    // truncated 3.
    EXPECT_EQ(f.Get(e), c.stored) << c.field << " <- " << c.value.ToString() << " read " << f.Get(e).ToString();
  }
}

TEST_F(ReflectTest, PropertiesRunTheirAccessorsAndHaveNoAddress) {
  GameObject* go = GameObject::Create("Holder");
  auto* e = go->AddComponent<CtEverything>();
  const FieldInfo& speed = FieldOf(CtEverything::StaticType(), "_pSpeed");
  EXPECT_TRUE(speed.isProperty);
  EXPECT_EQ(speed.type, &TypeDesc::Of<float>());
  // A property is a pair of accessors without storage of its own, so code that works on addresses
  // has to check for null and use Get and Set instead.
  EXPECT_EQ(speed.Address(e), nullptr);
  EXPECT_EQ(speed.Get(e), Value(1.0f));
  // The int 4 is converted to the property's float type before the setter runs, and the counter
  // shows that it ran once.
  EXPECT_TRUE(speed.Set(e, Value(4)));
  EXPECT_EQ(e->GetSpeed(), 4.0f);
  EXPECT_EQ(e->speedSets, 1);
  // The conversion fails before the setter is called, so the counter stays at 1.
  EXPECT_FALSE(speed.Set(e, Value("fast")));
  EXPECT_EQ(e->speedSets, 1);

  const FieldInfo& readOnly = FieldOf(CtEverything::StaticType(), "_pReadOnlyText");
  e->_text = "hi";
  // The getter computes its result from _text at the time of the call: "hi" becomes "hi!".
  EXPECT_EQ(readOnly.Get(e), Value("hi!"));
  EXPECT_FALSE(readOnly.CanWrite());
  EXPECT_FALSE(readOnly.Set(e, Value("x")));
}

TEST_F(ReflectTest, NestedStructsAndListElementsAreReachableByAddress) {
  GameObject* go = GameObject::Create("Holder");
  auto* e = go->AddComponent<CtEverything>();
  const FieldInfo& list = FieldOf(CtEverything::StaticType(), "_objectives");
  void* listAddress = list.Address(e);
  ASSERT_EQ(listAddress, &e->_objectives);
  const TypeDesc& listType = *list.type;
  // The type description works on an untyped address, so the address passed in must belong to a
  // list of exactly this type.
  listType.Resize(listAddress, 2);
  EXPECT_EQ(e->_objectives.size(), 2u);

  // Taken after the resize, because growing a list can move its elements and leave an older
  // pointer dangling. Index 1 needs the size of 2 set above.
  void* element = listType.At(listAddress, 1);
  const TypeInfo& objective = *listType.element->Info();
  EXPECT_EQ(&objective, &CtObjective::StaticType());
  EXPECT_TRUE(FieldOf(objective, "_count").Set(element, Value(7)));
  EXPECT_TRUE(FieldOf(objective, "_colour").Set(element, Value("RED")));
  void* slots = FieldOf(objective, "_slots").Address(element);
  // The same steps work one level deeper: the list inside the element is resized through its own
  // address and type.
  FieldOf(objective, "_slots").type->Resize(slots, 3);
  EXPECT_EQ(e->_objectives[1]._count, 7);
  EXPECT_EQ(e->_objectives[1]._colour, CtColour::RED);
  EXPECT_EQ(e->_objectives[1]._slots.size(), 3u);

  // A struct read as a value is a copy.
  Value copy = FieldOf(CtEverything::StaticType(), "_objective").Get(e);
  // data() points at the struct held inside the Value, so the 99 lands in the copy and the
  // component keeps its 0.
  FieldOf(objective, "_count").Set(copy.data(), Value(99));
  EXPECT_EQ(e->_objective._count, 0);
  EXPECT_EQ(copy.TryGet<CtObjective>()->_count, 99);
}

TEST_F(ReflectTest, StructBasesAreWalkedWithUpcasts) {
  const TypeInfo& tagged = CtTagged::StaticType();
  EXPECT_EQ(tagged.base, &CtObjective::StaticType());
  EXPECT_TRUE(tagged.IsSubclassOf(&CtObjective::StaticType()));
  CtTagged value;
  value._count = 3;
  value._label = "x";
  const FieldInfo& count = FieldOf(tagged, "_count");
  EXPECT_EQ(count.declaringType, &CtObjective::StaticType());
  // A field expects the address of the class that declares it. "_count" belongs to CtObjective, so
  // the CtTagged address is first turned into that of its base part, which need not be the same.
  void* owner = tagged.UpcastTo(&value, *count.declaringType);
  EXPECT_EQ(count.Get(owner), Value(3));
  // Upcasting to the type itself is allowed, so callers need no special case for fields the class
  // declares directly.
  EXPECT_EQ(FieldOf(tagged, "_label").Get(tagged.UpcastTo(&value, tagged)), Value("x"));
  // The other direction gives null, because CtObjective does not derive from CtTagged.
  EXPECT_EQ(CtObjective::StaticType().UpcastTo(&value, tagged), nullptr);
}

TEST_F(ReflectTest, EnumMembersAreNamedAndParsed) {
  const TypeDesc& colour = TypeDesc::Of<CtColour>();
  ASSERT_EQ(colour.enumMembers.size(), 3u);
  // The members' numbers have gaps: RED is 1 and GREEN is 5. The lookups therefore go by value and
  // not by position, and 3 below converts to nothing.
  EXPECT_EQ(colour.FindEnumMember("GREEN")->value, 5);
  // Names match by exact case.
  EXPECT_EQ(colour.FindEnumMember("green"), nullptr);
  EXPECT_EQ(colour.FindEnumValue(1)->name, "RED");
  EXPECT_EQ(Value(CtColour::GREEN).ToString(), "GREEN");
  EXPECT_EQ(Value("RED").As<CtColour>(), CtColour::RED);
  EXPECT_EQ(Value(5).As<CtColour>(), CtColour::GREEN);
  EXPECT_FALSE(Value(3).As<CtColour>().has_value());
  EXPECT_EQ(Value(CtColour::GREEN).As<int32_t>(), 5);
  // An enum has a registry entry as well, and it is the same object its description points to.
  EXPECT_EQ(engine::TypeRegistry::Get().Find("CtColour"), colour.Info());
  EXPECT_EQ(colour.Info()->category, engine::TypeCategory::Enum);
}

TEST_F(ReflectTest, ListsAndArraysConvertIntoEachOther) {
  const Value list(std::vector<int32_t>{1, 2});
  const Value asArray = list.ConvertTo(TypeDesc::Of<Array<int32_t>>());
  // TryGet gives a pointer only for the exact type held, so it is checked before the next line
  // dereferences it.
  ASSERT_NE(asArray.TryGet<Array<int32_t>>(), nullptr);
  EXPECT_EQ(*asArray.TryGet<Array<int32_t>>(), (Array<int32_t>{1, 2}));

  const Value array(Array<int32_t>{3});
  // The elements are converted along with the container, here from int32 to int64.
  EXPECT_EQ(array.As<std::vector<int64_t>>(), (std::vector<int64_t>{3}));
  // One element that cannot be converted makes the whole result empty; no partial list comes back.
  EXPECT_TRUE(Value(std::vector<std::string>{"a"}).ConvertTo(TypeDesc::Of<Array<int32_t>>()).IsEmpty());
  // A single value is not wrapped into a list of one.
  EXPECT_TRUE(Value(7).ConvertTo(TypeDesc::Of<std::vector<int32_t>>()).IsEmpty());

  // Written into a field: the list takes the converted elements.
  GameObject* go = GameObject::Create("Holder");
  auto* e = go->AddComponent<CtEverything>();
  // Set applies both conversions at once: a vector of int32 becomes an Array of float.
  EXPECT_TRUE(FieldOf(CtEverything::StaticType(), "_weights").Set(e, Value(std::vector<int32_t>{4, 5, 6})));
  EXPECT_EQ(e->_weights, (Array<float>{4, 5, 6}));
}

TEST_F(ReflectTest, ReferencesConvertWhenTheClassFitsAndFollowPresence) {
  GameObject* go = GameObject::Create("Target");
  auto* probe = go->AddComponent<CtProbe>();
  // The value is typed as a reference to any Object, so the conversions below depend on the class
  // of the object it points to: it fits GameObject but not CtProbe.
  const Value anyObject{Ref<engine::Object>(go)};
  EXPECT_EQ(anyObject.As<Ref<GameObject>>(), Ref<GameObject>(go));
  EXPECT_FALSE(anyObject.As<Ref<CtProbe>>().has_value());
  EXPECT_EQ(Value(Ref<engine::Object>(probe)).As<Ref<engine::Behaviour>>()->Get(), probe);
  // An empty value is a null reference.
  EXPECT_EQ(Value().As<Ref<CtProbe>>(), Ref<CtProbe>());

  GameObject* holder = GameObject::Create("Holder");
  auto* e = holder->AddComponent<CtEverything>();
  const FieldInfo& other = FieldOf(CtEverything::StaticType(), "_other");
  EXPECT_TRUE(other.Set(e, Value(Ref<GameObject>(go))));
  // A component is not accepted in place of its GameObject, and the refused write leaves the
  // earlier reference standing.
  EXPECT_FALSE(other.Set(e, Value(Ref<CtProbe>(probe))));
  EXPECT_EQ(e->_other.Get(), go);
  // The field itself is not touched here. The reference reads as null because its target is gone,
  // while writing an empty value below also clears the stored handle.
  engine::DestroyImmediate(go);
  EXPECT_EQ(other.Get(e).ToString(), "null");
  EXPECT_TRUE(other.Set(e, Value()));
  EXPECT_FALSE(e->_other.Handle().IsSet());
}

TEST_F(ReflectTest, CoreClassesHaveEntriesAndProperties) {
  GameObject* go = GameObject::Create("Core");
  auto* probe = go->AddComponent<CtProbe>();
  // TypeOf reports the class of the actual object, and gives the same entry as a lookup by name.
  EXPECT_EQ(engine::TypeOf(go), &ObjectTypeOf<GameObject>());
  EXPECT_EQ(engine::TypeOf(go->transform()), &ObjectTypeOf<engine::Transform>());
  EXPECT_EQ(engine::TypeOf(probe), &CtProbe::StaticType());
  EXPECT_EQ(engine::TypeRegistry::Get().Find("GameObject"), &ObjectTypeOf<GameObject>());
  EXPECT_TRUE(ObjectTypeOf<engine::Transform>().IsSubclassOf(&ObjectTypeOf<engine::Component>()));

  const TypeInfo& goType = ObjectTypeOf<GameObject>();
  // Writing by name has to reach the real object, so the result is read back through the ordinary
  // accessor.
  EXPECT_TRUE(FieldOf(goType, "layer").Set(go, Value(4)));
  EXPECT_EQ(go->layer(), 4);
  EXPECT_EQ(FieldOf(goType, "name").Get(go), Value("Core"));
  EXPECT_TRUE(FieldOf(ObjectTypeOf<engine::Transform>(), "localPosition").Set(go->transform(), Value(engine::Vector3{1, 2, 3})));
  EXPECT_EQ(go->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
  // An unregistered subclass reads as its nearest registered class.
  auto* unregistered = GameObject::Create("U")->AddComponent<CtUnregistered>();
  EXPECT_EQ(engine::TypeOf(unregistered), &CtProbe::StaticType());
}

TEST_F(ReflectTest, ValuesCopyCompareAndPrint) {
  Value a(std::vector<std::string>{"x", "y"});
  Value b = a;
  EXPECT_EQ(a, b);
  // TryGet points into b's own storage, so the push changes b alone. Were the vector shared by the
  // copies, a and b would still be equal.
  b.TryGet<std::vector<std::string>>()->push_back("z");
  EXPECT_NE(a, b);
  EXPECT_EQ(b.ToString(), "[x, y, z]");
  Value moved = std::move(b);
  // Value promises that a moved-from value is empty, which C++ does not promise for moves in
  // general.
  EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.ToString(), "[x, y, z]");
  // The text is short for a float. Printed with a double's precision, the same number would show
  // as 0.10000000149.
  EXPECT_EQ(Value(0.1f).ToString(), "0.1");
  EXPECT_EQ(Value(engine::Vector2{1.5f, -2}).ToString(), "(1.5, -2)");
  EXPECT_EQ(Value(), Value());
  // Equality takes the type into account, so an int32 1 and an int64 1 differ although As can
  // convert between them.
  EXPECT_NE(Value(1), Value(int64_t{1}));
  EXPECT_EQ(Value::Default(TypeDesc::Of<CtObjective>()).type(), &TypeDesc::Of<CtObjective>());
  // A struct has a default that can be held by value. CtProbe is an object type, held only by
  // reference, so its default is an empty Value.
  EXPECT_TRUE(Value::Default(TypeDesc::Of<CtProbe>()).IsEmpty());
}

TEST_F(ReflectTest, ASecondTypeOfTheSameNameDoesNotReplaceTheFirst) {
  // The registry lives for the process: a fresh name on every run of the test.
  static int run = 0;
  const std::string shortName = "ReflectDuplicate" + std::to_string(++run);
  const std::string fullName = "content_test::" + shortName;
  auto& registry = engine::TypeRegistry::Get();
  engine::TypeInfo& first = registry.Add(fullName);
  // Adding a taken name still returns a separate, usable entry. Lookups by full and by short name
  // keep giving the first one.
  engine::TypeInfo& second = registry.Add(fullName);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(registry.Find(fullName), &first);
  EXPECT_EQ(registry.Find(shortName), &first);
  const auto& duplicates = registry.DuplicateNames();
  // The list is searched and not compared as a whole, since names from earlier runs in the same
  // process stay in it.
  EXPECT_NE(std::find(duplicates.begin(), duplicates.end(), fullName), duplicates.end());
}

}  // namespace
}  // namespace content_test
