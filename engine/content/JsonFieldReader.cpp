/*
 * Converts parsed JSON into typed values and reports what does not fit instead of throwing.
 * ReadMembers matches keys to registered members and hands the values to ReadValue, which switches
 * on the type's kind, returning to ReadMembers for structs and calling itself for list elements.
 * References go through ReadReference to the id lookup or to ReadByName, and both paths end in
 * Store, which fits the found object to the field's class. Problems are reported through Fail, and
 * a bad member does not stop its siblings. The id lookup must be set before a {"ref": ID} is read.
 */
#include "engine/content/JsonFieldReader.h"

#include <cmath>
#include <limits>

#include "engine/content/JsonExcerpt.h"
#include "engine/content/LoadDepth.h"
#include "engine/content/LoadReport.h"
#include "engine/core/Log.h"
#include "engine/content/Resources.h"
#include "engine/content/ScriptableObject.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

using nlohmann::json;

// Levels of ReadValue within one reader: the 64th is still read, the 65th is refused.
constexpr int MAX_DEPTH = 64;

std::string Shown(const json& value) { return JsonExcerpt(value); }

// One vector component, with the range check of a float field: a number
// past the float range is refused rather than becoming an infinity.
bool ReadComponent(const json& value, float& out, const json*& outOfRange) {
  if (!value.is_number()) return false;
  // The parser stores numbers in three forms. Each is taken in its own form, so a large unsigned
  // integer is not squeezed through a signed one.
  const Value number = value.is_number_float() ? Value(value.get<double>())
                       : value.is_number_unsigned() ? Value(value.get<uint64_t>())
                                                    : Value(value.get<int64_t>());
  if (number.WriteTo(TypeDesc::Of<float>(), &out)) return true;
  // Tells the caller to report the number and not the shape: 1e39 is a number but lies past the
  // float maximum of about 3.4e38. A component that is not a number leaves this unset.
  outOfRange = &value;
  return false;
}

// Reads `count` numbers from an array of that length or an object with
// exactly those keys. `optionalLast` lets the last one be left out (alpha).
// A component out of range is left in `outOfRange`.
bool ReadFloats(const json& value, float* out, size_t count, const char* keys, bool optionalLast,
                const json*& outOfRange) {
  if (value.is_array()) {
    // With an optional last value the array may be one shorter; that slot of `out` then keeps what
    // the caller put there.
    if (value.size() != count && !(optionalLast && value.size() == count - 1)) return false;
    for (size_t i = 0; i < value.size(); ++i)
      if (!ReadComponent(value[i], out[i], outOfRange)) return false;
    return true;
  }
  if (value.is_object()) {
    size_t found = 0;
    for (size_t i = 0; i < count; ++i) {
      auto it = value.find(std::string(1, keys[i]));
      if (it == value.end()) {
        if (optionalLast && i == count - 1) continue;
        return false;
      }
      if (!ReadComponent(*it, out[i], outOfRange)) return false;
      ++found;
    }
    // Refuses extra keys. For "xy", {"x": 1, "y": 2, "w": 3} finds 2 of 3 members and fails.
    return found == value.size();
  }
  return false;
}

bool ReadQuaternion(const json& value, Quaternion& out, const json*& outOfRange) {
  float f[4] = {0, 0, 0, 1};
  // Only an array of three means Euler angles; an object with just x, y and z goes on to the
  // four-component read and fails there.
  if (value.is_array() && value.size() == 3) {
    if (!ReadFloats(value, f, 3, "xyz", false, outOfRange)) return false;
    out = EulerDegrees({f[0], f[1], f[2]});
    return true;
  }
  if (!ReadFloats(value, f, 4, "xyzw", false, outOfRange)) return false;
  Quaternion q = MakeQuaternion(f[0], f[1], f[2], f[3]);
  const float length = glm::length(q);
  // A rotation must be a unit quaternion; a zero or non-finite one is no rotation at all.
  if (!std::isfinite(length) || length <= 0.0f) return false;
  // Scales to unit length, so [0, 0, 0, 2] is stored as [0, 0, 0, 1].
  out = q / length;
  return true;
}

// Wording for the error message; an enum without registered members gives "a number".
std::string EnumChoices(const TypeDesc& type) {
  std::string out;
  for (const EnumMember& m : type.enumMembers) {
    if (!out.empty()) out += ", ";
    out += m.name;
  }
  return out.empty() ? "a number" : "one of " + out;
}

// The object itself when the reference accepts it; else the first fitting
// component of a scene object, or the scene object of a component.
Object* Adapt(const TypeDesc& target, Object* object) {
  // The object itself is tried first, so a field that accepts scene objects gets the object and
  // not one of its components. Among several fitting components the first in the object's list
  // wins.
  if (!object) return nullptr;
  if (target.accepts(object)) return object;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    for (Component* c : go->components())
      if (IsPresent(c) && target.accepts(c)) return c;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->gameObject() && target.accepts(c->gameObject())) return c->gameObject();
  }
  return nullptr;
}

// Chooses only the noun used in messages; the lookup of a bare name is done by Resources::Load
// from the class.
const char* ResourceKindFor(const TypeInfo& target) {
  if (target.IsSubclassOf(&TextAsset::StaticType())) return "text resource";
  if (target.IsSubclassOf(&ScriptableObject::StaticType())) return "data asset";
  if (target.IsSubclassOf(&ObjectTypeOf<GameObject>()) || target.IsSubclassOf(&ObjectTypeOf<Component>()))
    return "template";
  return "resource";
}

// Lowers the count on every way out of ReadValue, including its many early returns.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

// The first error a property setter logged while it ran: setters refuse a
// value by logging, and the refusal then also names the file and field.
class SetterErrors {
 public:
  SetterErrors() {
    // The handler captures `this`, which is why copying is deleted. Only the first error is kept,
    // and warnings are ignored.
    _subscription = Log::OnMessage().Subscribe([this](const std::string& message, const std::string&, LogType type) {
      if (type == LogType::Error && _first.empty()) _first = message;
    });
  }
  SetterErrors(const SetterErrors&) = delete;
  SetterErrors& operator=(const SetterErrors&) = delete;
  const std::string& first() const { return _first; }

 private:
  std::string _first;
  Subscription _subscription;  // ends with this object
};

}  // namespace

// Joins the reader's place and the member path: "Boot" with "items[2].name" gives "Boot, field
// 'items[2].name'". Either part may be empty.
void JsonFieldReader::Fail(const std::string& path, const std::string& message) {
  std::string where = _where;
  if (!path.empty()) where += (where.empty() ? "" : ", ") + std::string("field '") + path + "'";
  _report.Error(where, message);
}

void JsonFieldReader::ReadMembers(const TypeInfo& type, void* owner, const json& members, const std::string& pathPrefix) {
  // A prefix ends in a dot so that keys can be appended to it. The dot is dropped when the object
  // itself is at fault: "stats." becomes "stats".
  const std::string here = pathPrefix.empty() ? std::string() : pathPrefix.substr(0, pathPrefix.size() - 1);
  if (!members.is_object()) {
    Fail(here, "expected an object of fields, got " + Shown(members));
    return;
  }
  // A json object iterates in sorted key order, so setters run in that order and not in the order
  // written in the file.
  for (auto& [key, value] : members.items()) {
    const std::string path = pathPrefix + key;
    const FieldInfo* field = type.FindField(key);
    if (!field) {
      Fail(path, "unknown field of " + type.name);
      continue;
    }
    if (!field->CanWrite()) {
      Fail(path, "the property is read-only");
      continue;
    }
    // The member may be declared in a base class, and both its address and its setter expect a
    // pointer to that class.
    void* memberOwner = type.UpcastTo(owner, *field->declaringType);
    if (field->IsField()) {
      ReadValue(*field->type, field->Address(memberOwner), value, path);
    } else {
      // A property is read into a temporary, so its setter is not called for a value that does not
      // fit. A struct property starts from defaults here: members absent from the JSON reach the
      // setter as defaults, while a struct held in a plain field keeps its current ones.
      Value v = Value::Default(*field->type);
      if (!ReadValue(*field->type, v.data(), value, path)) continue;
      // Created after the value has been read, so that it picks up errors logged during the setter
      // and not those of the reading.
      const SetterErrors errors;
      if (!field->Set(memberOwner, v))
        Fail(path, "the property did not take the value " + Shown(value));
      else if (!errors.first().empty())
        Fail(path, "the value " + Shown(value) + " was refused (" + errors.first() + ")");
    }
  }
}

bool JsonFieldReader::ReadValue(const TypeDesc& type, void* destination, const json& value, const std::string& path) {
  DepthGuard guard(_depth);
  // A second nesting limit besides the reader's own count; the level is held until this call
  // returns.
  const LoadDepth::Level level;
  if (_depth > MAX_DEPTH || level.tooDeep()) {
    Fail(path, "values are nested too deeply");
    return false;
  }
  if (!destination) {
    Fail(path, "the field cannot be written");
    return false;
  }
  const json* outOfRange = nullptr;  // a vector component past its range
  // Leaving the switch with break means the value did not fit, and one of the two shared messages
  // below it is reported. Cases with their own wording call Fail and return.
  switch (type.kind) {
    case TypeKind::Bool:
      if (!value.is_boolean()) break;
      *static_cast<bool*>(destination) = value.get<bool>();
      return true;
    case TypeKind::Int32:
    case TypeKind::Int64:
    case TypeKind::UInt64: {
      // The parser keeps 3.0 as a floating-point number, so it is refused for an integer field
      // even though it is whole.
      if (!value.is_number_integer()) break;
      const Value number = value.is_number_unsigned() ? Value(value.get<uint64_t>()) : Value(value.get<int64_t>());
      // WriteTo does the range check: 3000000000 fits an Int64 but not an Int32.
      if (number.WriteTo(type, destination)) return true;
      Fail(path, "the number " + Shown(value) + " is out of range for " + type.Name());
      return false;
    }
    case TypeKind::Float:
    case TypeKind::Double: {
      // Whole numbers are accepted too, so 2 is as good as 2.0.
      if (!value.is_number()) break;
      const Value number = value.is_number_float() ? Value(value.get<double>())
                           : value.is_number_unsigned() ? Value(value.get<uint64_t>())
                                                        : Value(value.get<int64_t>());
      if (number.WriteTo(type, destination)) return true;
      Fail(path, "the number " + Shown(value) + " is out of range for " + type.Name());
      return false;
    }
    case TypeKind::String:
      if (!value.is_string()) break;
      *static_cast<std::string*>(destination) = value.get<std::string>();
      return true;
    case TypeKind::Enum: {
      if (value.is_string()) {
        // An unknown name falls through to the message that lists the choices.
        if (const EnumMember* m = type.FindEnumMember(value.get<std::string>())) {
          type.enumSet(destination, m->value);
          return true;
        }
      } else if (value.is_number_integer()) {
        const Value number = value.is_number_unsigned() ? Value(value.get<uint64_t>()) : Value(value.get<int64_t>());
        if (number.WriteTo(type, destination)) return true;
      }
      Fail(path, "expected " + EnumChoices(type) + " (" + type.Name() + "), got " + Shown(value));
      return false;
    }
    case TypeKind::Vector2: {
      // Components are read into a local array first, so a bad second one does not leave the
      // destination half written.
      float f[2];
      if (!ReadFloats(value, f, 2, "xy", false, outOfRange)) break;
      *static_cast<Vector2*>(destination) = {f[0], f[1]};
      return true;
    }
    case TypeKind::Vector3: {
      float f[3];
      if (!ReadFloats(value, f, 3, "xyz", false, outOfRange)) break;
      *static_cast<Vector3*>(destination) = {f[0], f[1], f[2]};
      return true;
    }
    case TypeKind::Vector4: {
      float f[4];
      if (!ReadFloats(value, f, 4, "xyzw", false, outOfRange)) break;
      *static_cast<Vector4*>(destination) = {f[0], f[1], f[2], f[3]};
      return true;
    }
    case TypeKind::Color: {
      // Alpha starts at 1, so a colour given as three numbers is opaque.
      float f[4] = {0, 0, 0, 1};
      if (!ReadFloats(value, f, 4, "rgba", true, outOfRange)) break;
      *static_cast<Color*>(destination) = {f[0], f[1], f[2], f[3]};
      return true;
    }
    case TypeKind::Quaternion: {
      Quaternion q;
      if (!ReadQuaternion(value, q, outOfRange)) {
        // A component past the float range gets the shared range message; other failures get the
        // text on rotation forms.
        if (outOfRange) break;
        Fail(path, "expected a rotation ([x, y, z, w] with a length, or Euler degrees [x, y, z]), got " + Shown(value));
        return false;
      }
      *static_cast<Quaternion*>(destination) = q;
      return true;
    }
    case TypeKind::Struct: {
      if (!value.is_object()) break;
      // Members are written straight into the destination. Those that fail are reported one by one
      // and keep their values, and the struct as a whole still counts as read.
      ReadMembers(*type.Info(), destination, value, path + ".");
      return true;
    }
    case TypeKind::List:
    case TypeKind::Array: {
      if (!value.is_array()) break;
      // Built aside and assigned in one step, replacing the old elements. An element that fails is
      // reported and keeps its default: [1, "a", 3] for integers still gives three elements, and
      // the read succeeds.
      Value list = Value::Default(type);
      type.Resize(list.data(), value.size());
      for (size_t i = 0; i < value.size(); ++i)
        ReadValue(*type.element, type.At(list.data(), i), value[i], path + "[" + std::to_string(i) + "]");
      type.assign(destination, list.data());
      return true;
    }
    case TypeKind::ObjectRef: return ReadReference(type, destination, value, path);
    case TypeKind::Object: Fail(path, "an object class is not a field type"); return false;
  }
  if (outOfRange) {
    Fail(path, "the number " + Shown(*outOfRange) + " is out of range for " + type.Name());
    return false;
  }
  Fail(path, "expected " + type.Name() + ", got " + Shown(value));
  return false;
}

bool JsonFieldReader::ReadReference(const TypeDesc& type, void* destination, const json& value, const std::string& path) {
  if (value.is_null()) {
    // Null is a valid value that clears the reference, not a missing one.
    type.refSet(destination, {});
    return true;
  }
  if (value.is_string()) return ReadByName(type, destination, "", value, path);
  // Exactly one key is allowed, so {"ref": 1, "asset": "A"} is refused instead of one of them
  // being picked.
  if (value.is_object() && value.size() == 1) {
    const auto only = value.begin();
    const std::string& key = only.key();
    const json& inner = only.value();
    if (key == "ref") {
      if (!inner.is_number_integer()) {
        Fail(path, "expected an integer id in {\"ref\": ID}, got " + Shown(inner));
        return false;
      }
      if (!_lookup) {
        Fail(path, "references by id work only inside scene and template files");
        return false;
      }
      // An id above the int64 maximum would turn into a different, negative id when converted, so
      // it is looked up as -1.
      const int64_t id = inner.is_number_unsigned() && inner.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? -1 : inner.get<int64_t>();
      Object* found = _lookup(id);
      if (!found) {
        Fail(path, "no object or component with id " + Shown(inner) + " in this file");
        return false;
      }
      return Store(type, destination, found, "id " + Shown(inner), path);
    }
    if (key == "asset" || key == "template" || key == "text") return ReadByName(type, destination, key, inner, path);
  }
  Fail(path, "expected null, {\"ref\": ID}, {\"asset\"|\"template\"|\"text\": NAME} or a name for " + type.Name() +
                 ", got " + Shown(value));
  return false;
}

// An empty `kind` stands for a bare name, where the field's class decides what is looked for. The
// other kinds name their loader outright, and Store checks afterwards whether the result fits.
bool JsonFieldReader::ReadByName(const TypeDesc& type, void* destination, const std::string& kind, const json& name,
                                 const std::string& path) {
  if (!name.is_string()) {
    Fail(path, "expected a resource name, got " + Shown(name));
    return false;
  }
  const std::string text = name.get<std::string>();
  const TypeInfo& target = *type.target->Info();
  Object* found = nullptr;
  std::string what;
  if (kind == "asset") {
    found = Resources::LoadAsset(text);
    what = "data asset";
  } else if (kind == "template") {
    found = Resources::LoadTemplate(text);
    what = "template";
  } else if (kind == "text") {
    found = Resources::LoadText(text);
    what = "text resource";
  } else {
    found = Resources::Load(text, target);
    what = ResourceKindFor(target);
  }
  if (!found) {
    // The name comes from the file and may be long, so the message quotes an excerpt.
    Fail(path, "no " + what + " named '" + Log::Excerpt(text) + "' for " + type.Name());
    return false;
  }
  return Store(type, destination, found, what + " '" + Log::Excerpt(text) + "'", path);
}

bool JsonFieldReader::Store(const TypeDesc& type, void* destination, Object* object, const std::string& what,
                            const std::string& path) {
  // This is how a field of a component class can name a template: the template's first fitting
  // component is stored.
  Object* fitting = Adapt(*type.target, object);
  if (!fitting) {
    const TypeInfo* actual = TypeOf(object);
    Fail(path, what + " is a " + (actual ? actual->name : std::string("object")) + ", which does not fit " + type.Name());
    return false;
  }
  // The field holds a handle and not the pointer. It is set only once a fitting object is known,
  // so a failed reference leaves the old one in place.
  type.refSet(destination, ObjectHandle::Of(fitting));
  return true;
}

}  // namespace engine
