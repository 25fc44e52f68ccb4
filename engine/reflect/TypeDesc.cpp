/*
 * Turns type descriptions into readable names and finds their registry entries and enum members.
 * Name recurses through element and target descriptions, and relies on Info for enums, structs and
 * object classes.
 */
#include "engine/reflect/TypeDesc.h"

#include "engine/reflect/TypeInfo.h"

namespace engine {

const char* TypeKindName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Bool: return "bool";
    case TypeKind::Int32: return "int32";
    case TypeKind::Int64: return "int64";
    case TypeKind::UInt64: return "uint64";
    case TypeKind::Float: return "float";
    case TypeKind::Double: return "double";
    case TypeKind::String: return "string";
    case TypeKind::Enum: return "enum";
    case TypeKind::Vector2: return "Vector2";
    case TypeKind::Vector3: return "Vector3";
    case TypeKind::Vector4: return "Vector4";
    case TypeKind::Quaternion: return "Quaternion";
    case TypeKind::Color: return "Color";
    case TypeKind::Struct: return "struct";
    case TypeKind::List: return "list";
    case TypeKind::Array: return "array";
    case TypeKind::ObjectRef: return "reference";
    case TypeKind::Object: return "object";
  }
  return "unknown";
}

// The first call may register the type through the getter; the result is then cached. Enums have
// no getter, so theirs stays null until RegisterEnumMembers sets it.
const TypeInfo* TypeDesc::Info() const {
  if (!info && infoGetter) info = &infoGetter();
  return info;
}

std::string TypeDesc::Name() const {
  switch (kind) {
    case TypeKind::Enum:
    case TypeKind::Struct:
    case TypeKind::Object: {
      const TypeInfo* i = Info();
      return i ? i->name : TypeKindName(kind);
    }
    // Nested types read from the inside out: a std::vector of Array<float> gives "List<float[]>".
    case TypeKind::List: return "List<" + element->Name() + ">";
    case TypeKind::Array: return element->Name() + "[]";
    case TypeKind::ObjectRef: return "Ref<" + target->Name() + ">";
    default: return TypeKindName(kind);
  }
}

const EnumMember* TypeDesc::FindEnumMember(std::string_view name) const {
  for (const EnumMember& m : enumMembers)
    if (m.name == name) return &m;
  return nullptr;
}

// Where members share a value, the first registered wins. Unsigned 64-bit values above the int64_t
// maximum are compared in their negative form, as enumGet returns them.
const EnumMember* TypeDesc::FindEnumValue(int64_t value) const {
  for (const EnumMember& m : enumMembers)
    if (m.value == value) return &m;
  return nullptr;
}

}  // namespace engine
