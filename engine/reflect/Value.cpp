/*
 * Holds one value of a type known only at run time and converts it to other types. The TypeDesc
 * supplies the functions that clone, assign, compare and destroy the data, so the type and data
 * pointers must change together. Numbers and enums convert by being read into a common Number and
 * written out with range checks, while sequences convert by recursion on their elements. WriteTo
 * converts into a temporary first, so a failed conversion leaves the destination as it was.
 */
#include "engine/reflect/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/reflect/TypeInfo.h"

namespace engine {

namespace {

// A number read from any numeric or enum value, kept in its widest exact form.
struct Number {
  // Tells which one of `i`, `u` and `d` holds the number; the other two stay 0.
  enum class Form { Signed, Unsigned, Floating } form = Form::Signed;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
};

// Both powers of two are exact as doubles, while the largest int64_t and uint64_t are not and
// would round up to them. The range checks therefore refuse values equal to these limits.
constexpr double TWO_TO_63 = 9223372036854775808.0;
constexpr double TWO_TO_64 = 18446744073709551616.0;

std::optional<Number> ReadNumber(const TypeDesc& type, const void* p) {
  Number n;
  switch (type.kind) {
    case TypeKind::Int32: n.i = *static_cast<const int32_t*>(p); return n;
    case TypeKind::Int64: n.i = *static_cast<const int64_t*>(p); return n;
    case TypeKind::UInt64:
      n.form = Number::Form::Unsigned;
      n.u = *static_cast<const uint64_t*>(p);
      return n;
    case TypeKind::Float:
      n.form = Number::Form::Floating;
      n.d = *static_cast<const float*>(p);
      return n;
    case TypeKind::Double:
      n.form = Number::Form::Floating;
      n.d = *static_cast<const double*>(p);
      return n;
    case TypeKind::Enum:
      if (type.enumIsUnsigned) {
        n.form = Number::Form::Unsigned;
        // enumGet hands the value over as signed, so the cast brings back values above the int64_t
        // maximum: -1 becomes 2^64 - 1.
        n.u = static_cast<uint64_t>(type.enumGet(p));
      } else {
        n.i = type.enumGet(p);
      }
      return n;
    default: return std::nullopt;
  }
}

// The isfinite test is needed because an infinity equals its own trunc and would pass as whole.
bool IsWhole(double d) { return std::isfinite(d) && std::trunc(d) == d; }

std::optional<int64_t> AsSigned(const Number& n) {
  switch (n.form) {
    case Number::Form::Signed: return n.i;
    case Number::Form::Unsigned:
      if (n.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(n.u);
    case Number::Form::Floating:
      // The range is checked before the cast, since casting a double that does not fit is
      // undefined. -2^63 fits and is accepted, 2^63 is refused, and so is 2.5.
      if (!IsWhole(n.d) || n.d < -TWO_TO_63 || n.d >= TWO_TO_63) return std::nullopt;
      return static_cast<int64_t>(n.d);
  }
  return std::nullopt;
}

std::optional<uint64_t> AsUnsigned(const Number& n) {
  switch (n.form) {
    case Number::Form::Signed:
      if (n.i < 0) return std::nullopt;
      return static_cast<uint64_t>(n.i);
    case Number::Form::Unsigned: return n.u;
    case Number::Form::Floating:
      if (!IsWhole(n.d) || n.d < 0 || n.d >= TWO_TO_64) return std::nullopt;
      return static_cast<uint64_t>(n.d);
  }
  return std::nullopt;
}

double AsDouble(const Number& n) {
  switch (n.form) {
    case Number::Form::Signed: return static_cast<double>(n.i);
    case Number::Form::Unsigned: return static_cast<double>(n.u);
    case Number::Form::Floating: return n.d;
  }
  return 0;
}

// Each refusal returns before anything is written, so `p` keeps its old value on false.
bool WriteNumber(const TypeDesc& type, void* p, const Number& n) {
  switch (type.kind) {
    case TypeKind::Int32: {
      auto v = AsSigned(n);
      // Going through int64_t first lets 2147483648 be seen as too large instead of wrapping to a
      // negative number.
      if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return false;
      *static_cast<int32_t*>(p) = static_cast<int32_t>(*v);
      return true;
    }
    case TypeKind::Int64: {
      auto v = AsSigned(n);
      if (!v) return false;
      *static_cast<int64_t*>(p) = *v;
      return true;
    }
    case TypeKind::UInt64: {
      auto v = AsUnsigned(n);
      if (!v) return false;
      *static_cast<uint64_t*>(p) = *v;
      return true;
    }
    case TypeKind::Float: {
      const double d = AsDouble(n);
      // Only finite values beyond the float range, such as 1e39, are refused; infinities and NaN
      // carry over as they are.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
      *static_cast<float*>(p) = static_cast<float>(d);
      return true;
    }
    case TypeKind::Double: *static_cast<double*>(p) = AsDouble(n); return true;
    case TypeKind::Enum: {
      int64_t raw = 0;
      if (type.enumIsUnsigned) {
        auto v = AsUnsigned(n);
        if (!v) return false;
        // Values above the int64_t maximum turn negative here, the same form enumGet gives, and
        // ReadNumber's cast undoes it.
        raw = static_cast<int64_t>(*v);
      } else {
        auto v = AsSigned(n);
        if (!v) return false;
        raw = *v;
      }
      // A registered enum takes only its members' values.
      if (!type.enumMembers.empty() && !type.FindEnumValue(raw)) return false;
      type.enumSet(p, raw);
      return true;
    }
    default: return false;
  }
}

template <typename F>
std::string FormatFloat(F value) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same value, so
  // 0.1f gives "0.1". It adds no terminating zero, hence the length taken from result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string FormatValue(const TypeDesc& type, const void* p) {
  switch (type.kind) {
    case TypeKind::Bool: return *static_cast<const bool*>(p) ? "true" : "false";
    case TypeKind::Int32: return std::to_string(*static_cast<const int32_t*>(p));
    case TypeKind::Int64: return std::to_string(*static_cast<const int64_t*>(p));
    case TypeKind::UInt64: return std::to_string(*static_cast<const uint64_t*>(p));
    case TypeKind::Float: return FormatFloat(*static_cast<const float*>(p));
    case TypeKind::Double: return FormatFloat(*static_cast<const double*>(p));
    case TypeKind::String: return *static_cast<const std::string*>(p);
    case TypeKind::Enum: {
      const int64_t v = type.enumGet(p);
      const EnumMember* m = type.FindEnumValue(v);
      // A value that matches no member is shown as its number.
      return m ? m->name : std::to_string(v);
    }
    case TypeKind::Vector2: {
      auto& v = *static_cast<const Vector2*>(p);
      return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ")";
    }
    case TypeKind::Vector3: {
      auto& v = *static_cast<const Vector3*>(p);
      return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ")";
    }
    case TypeKind::Vector4: {
      auto& v = *static_cast<const Vector4*>(p);
      return "(" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + ", " + FormatFloat(v.w) + ")";
    }
    case TypeKind::Quaternion: {
      auto& q = *static_cast<const Quaternion*>(p);
      return "(" + FormatFloat(q.x) + ", " + FormatFloat(q.y) + ", " + FormatFloat(q.z) + ", " + FormatFloat(q.w) + ")";
    }
    case TypeKind::Color: {
      auto& c = *static_cast<const Color*>(p);
      return "RGBA(" + FormatFloat(c.r) + ", " + FormatFloat(c.g) + ", " + FormatFloat(c.b) + ", " + FormatFloat(c.a) +
             ")";
    }
    case TypeKind::List:
    case TypeKind::Array: {
      std::string out = "[";
      const size_t n = type.Count(p);
      for (size_t i = 0; i < n; ++i) {
        if (i > 0) out += ", ";
        // Long sequences stop after 16 elements: 17 or more end in ", ...", while exactly 16 print
        // in full because the loop ends first. Nested sequences are cut at each level separately.
        if (i == 16) {
          out += "...";
          break;
        }
        out += FormatValue(*type.element, type.At(p, i));
      }
      return out + "]";
    }
    case TypeKind::ObjectRef: {
      const Object* o = type.refGet(p).Get();
      if (!o) return "null";
      const TypeInfo* t = TypeOf(o);
      return o->GetName() + " (" + (t ? t->name : std::string("Object")) + ")";
    }
    case TypeKind::Struct:
    case TypeKind::Object: return type.Name();
  }
  return {};
}

}  // namespace

Value::Value(const Value& other) : _type(other._type), _data(other._data ? other._type->clone(other._data) : nullptr) {}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // The copy is made before the old value is released, so if cloning throws, this value is
    // unchanged.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // Clear must come before `_type` is replaced, because the old type's destroy has to free the
    // old data. The self check above keeps a self-move from destroying the value it is about to
    // take.
    Clear();
    _type = other._type;
    _data = other._data;
    // The source is emptied so that the data has one owner and is destroyed once.
    other._type = nullptr;
    other._data = nullptr;
  }
  return *this;
}

void Value::Clear() {
  if (_data) _type->destroy(_data);
  _type = nullptr;
  _data = nullptr;
}

Value Value::Copy(const TypeDesc& type, const void* source) {
  if (!type.IsValue() || !source) return {};
  return Value(&type, type.clone(source));
}

Value Value::Default(const TypeDesc& type) {
  if (!type.IsValue()) return {};
  return Value(&type, type.create());
}

Value Value::ConvertTo(const TypeDesc& target) const {
  if (!target.IsValue()) return {};
  // Nothing converts to a null reference but to no other kind of value.
  if (IsEmpty()) return target.kind == TypeKind::ObjectRef ? Default(target) : Value();
  // Types are compared by the address of their descriptor, here and in WriteTo and operator==.
  if (_type == &target) return *this;

  Value out = Default(target);
  if (target.IsNumber() || target.kind == TypeKind::Enum) {
    // An enum source also comes this way, so one enum converts to another by number, not by member
    // name. A string gives no Number and goes on to the member lookup below; text is not parsed,
    // so "12" does not convert to an integer.
    if (auto n = ReadNumber(*_type, _data)) return WriteNumber(target, out._data, *n) ? out : Value();
    if (target.kind == TypeKind::Enum && _type->kind == TypeKind::String) {
      const EnumMember* m = target.FindEnumMember(*static_cast<const std::string*>(_data));
      if (!m) return {};
      target.enumSet(out._data, m->value);
      return out;
    }
    return {};
  }
  if (target.kind == TypeKind::ObjectRef && _type->kind == TypeKind::ObjectRef) {
    Object* o = _type->refGet(_data).Get();
    // A null reference converts to a reference of any class; only a live object is put to the
    // target class's test.
    if (o && !target.target->accepts(o)) return {};
    target.refSet(out._data, ObjectHandle::Of(o));
    return out;
  }
  if (target.IsSequence() && _type->IsSequence()) {
    const size_t n = _type->Count(_data);
    target.Resize(out._data, n);
    for (size_t i = 0; i < n; ++i) {
      Value element = Copy(*_type->element, _type->At(_data, i));
      // One element that cannot convert fails the whole sequence: a list of doubles 1 and 2.5
      // gives an empty value for a list of Int32, as 2.5 is not whole.
      if (!element.WriteTo(*target.element, target.At(out._data, i))) return {};
    }
    return out;
  }
  return {};
}

bool Value::WriteTo(const TypeDesc& target, void* destination) const {
  if (!destination || !target.IsValue()) return false;
  // The same type is assigned directly, without a temporary. An empty value has a null type, so it
  // goes through ConvertTo and can be stored only in a reference.
  if (_type == &target) {
    target.assign(destination, _data);
    return true;
  }
  Value converted = ConvertTo(target);
  if (converted.IsEmpty()) return false;
  target.assign(destination, converted._data);
  return true;
}

bool Value::operator==(const Value& other) const {
  // The types must match before the data is compared, since equals reads both pointers as that one
  // type. An Int32 5 and an Int64 5 are therefore unequal, while two empty values are equal.
  if (_type != other._type) return false;
  if (!_type) return true;
  return _type->equals && _type->equals(_data, other._data);
}

// An empty value and a null reference both read "null".
std::string Value::ToString() const { return _type ? FormatValue(*_type, _data) : "null"; }

}  // namespace engine
