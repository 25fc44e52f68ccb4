#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/reflect/TypeDesc.h"

namespace engine {

// One value of any described type, owned: a copy of a field, a property's
// result, an element of a list, or a value to store. Empty means "nothing"
// (a null reference when written into a reference field).
class Value {
 public:
  Value() = default;
  Value(const Value& other);
  Value(Value&& other) noexcept : _type(other._type), _data(other._data) {
    other._type = nullptr;
    other._data = nullptr;
  }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() { Clear(); }

  template <typename T, typename D = std::decay_t<T>,
            typename = std::enable_if_t<!std::is_same_v<D, Value> && detail::IsDescribable<D>()>>
  Value(T&& value)  // NOLINT(google-explicit-constructor)
      : _type(&TypeDesc::Of<D>()), _data(new D(std::forward<T>(value))) {}
  Value(const char* text) : Value(std::string(text)) {}  // NOLINT(google-explicit-constructor)

  // A copy of the value of `type` at `source`.
  static Value Copy(const TypeDesc& type, const void* source);
  // A default value of `type` (empty for object classes).
  static Value Default(const TypeDesc& type);

  const TypeDesc* type() const { return _type; }
  bool IsEmpty() const { return _type == nullptr; }
  void* data() { return _data; }
  const void* data() const { return _data; }
  void Clear();

  // The value when it is exactly a T, else nullptr.
  template <typename T>
  const T* TryGet() const {
    return _type == &TypeDesc::Of<T>() ? static_cast<const T*>(_data) : nullptr;
  }
  template <typename T>
  T* TryGet() {
    return _type == &TypeDesc::Of<T>() ? static_cast<T*>(_data) : nullptr;
  }
  // The value as a T, converting where ConvertTo can.
  template <typename T>
  std::optional<T> As() const {
    if (const T* exact = TryGet<T>()) return *exact;
    Value converted = ConvertTo(TypeDesc::Of<T>());
    if (const T* t = converted.TryGet<T>()) return *t;
    return std::nullopt;
  }

  // This value as a value of `target`, or an empty value when it cannot be:
  // numbers convert when the target holds them exactly (integers in range,
  // floating values that are whole for integer targets); enums convert to
  // and from integers and from member names; references convert when the
  // target class accepts the object (an empty value gives a null reference);
  // lists and arrays convert element by element into each other; everything
  // else converts only to its own type.
  Value ConvertTo(const TypeDesc& target) const;
  // Converts and stores into the value of `target` at `destination`; false
  // (and nothing stored) when it cannot.
  bool WriteTo(const TypeDesc& target, void* destination) const;

  // Same type and equal (values of types without == compare unequal).
  bool operator==(const Value& other) const;

  // A short text form for messages and the debugger.
  std::string ToString() const;

 private:
  Value(const TypeDesc* type, void* data) : _type(type), _data(data) {}

  const TypeDesc* _type = nullptr;
  void* _data = nullptr;
};

}  // namespace engine
