#pragma once

// The in-memory JSON document: one node of a JSON value tree. Nodes are held
// by shared pointers because identity matters (a node may be shared by two
// parents, and removal by node compares identity), and an object entry or
// array element may hold no node at all. The reader's nodes are stored in
// one arena per document (JsonNodeArena.h), each with its own count, so a
// parsed node behaves as one made by New.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace VeltoEngine {

// Kinds of node. NONE is an uninitialised node; the reader also uses it for
// the JSON literal null, and the writer writes it as null.
enum class EJsonType { NONE = 0, OBJECT, ARRAY, STRING, INT, LONG, DOUBLE, BOOLEAN };

// "None", "Object", "Array", "String", "Int", "Long", "Double", "Boolean".
const char* JsonTypeName(EJsonType type);

// Deepest nesting of objects and arrays that the reader accepts and that the
// recursive tree operations descend into.
inline constexpr int JSON_MAX_DEPTH = 512;

class JsonData;
using JsonPtr = std::shared_ptr<JsonData>;

// Misuse of a node: reading a value of another kind, object operations on a
// node that is not an object, and so on.
class JsonTreeError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class JsonData {
 public:
  struct Entry {
    std::string key;
    JsonPtr value;
  };

  JsonData() = default;
  explicit JsonData(EJsonType type) { SetJsonType(type); }
  explicit JsonData(bool value) : _value(value) {}
  explicit JsonData(int32_t value) : _value(value) {}
  explicit JsonData(int64_t value) : _value(value) {}
  explicit JsonData(double value) : _value(value) {}
  explicit JsonData(std::string value) : _value(std::move(value)) {}
  explicit JsonData(std::string_view value) : _value(std::string(value)) {}
  explicit JsonData(const char* value) : _value(std::string(value)) {}
  JsonData(const JsonData&) = delete;
  JsonData& operator=(const JsonData&) = delete;

  template <typename T>
  static JsonPtr New(T&& value) {
    return std::make_shared<JsonData>(std::forward<T>(value));
  }
  static JsonPtr New() { return std::make_shared<JsonData>(); }
  static JsonPtr NewObject() { return std::make_shared<JsonData>(EJsonType::OBJECT); }
  static JsonPtr NewArray() { return std::make_shared<JsonData>(EJsonType::ARRAY); }

  EJsonType GetJsonType() const { return static_cast<EJsonType>(_value.index()); }
  // Makes the node an empty node of the given kind (a scalar gets its zero).
  void SetJsonType(EJsonType type);

  bool IsObject() const { return GetJsonType() == EJsonType::OBJECT; }
  bool IsArray() const { return GetJsonType() == EJsonType::ARRAY; }
  bool IsString() const { return GetJsonType() == EJsonType::STRING; }
  bool IsInt() const { return GetJsonType() == EJsonType::INT; }
  bool IsLong() const { return GetJsonType() == EJsonType::LONG; }
  bool IsDouble() const { return GetJsonType() == EJsonType::DOUBLE; }
  bool IsBoolean() const { return GetJsonType() == EJsonType::BOOLEAN; }
  bool IsNone() const { return GetJsonType() == EJsonType::NONE; }

  // Scalar values; each requires the node to be of that kind.
  const std::string& GetString() const { return Require<std::string>("GetString"); }
  int32_t GetInt() const { return Require<int32_t>("GetInt"); }
  int64_t GetLong() const { return Require<int64_t>("GetLong"); }
  double GetDouble() const { return Require<double>("GetDouble"); }
  bool GetBoolean() const { return Require<bool>("GetBoolean"); }
  void SetString(std::string value) { _value = std::move(value); }
  void SetInt(int32_t value) { _value = value; }
  void SetLong(int64_t value) { _value = value; }
  void SetDouble(double value) { _value = value; }
  void SetBoolean(bool value) { _value = value; }

  // Number of entries of an object or elements of an array; 0 otherwise.
  int Count() const;
  // Makes the node an object holding exactly `entries`, in their order. The
  // keys must all differ (a builder that has checked them hands them over
  // at once instead of entry by entry).
  void AdoptEntries(std::vector<Entry>&& entries);
  // Makes the node an array holding exactly `elements`.
  void AdoptElements(std::vector<JsonPtr>&& elements);

  // Object operations. HasKey on a none node makes it an empty object; on an
  // array or scalar it is a JsonTreeError. The others need an object (Set
  // also turns a none node into one).
  bool HasKey(std::string_view key);
  // The entry's node, or nullptr when the key is absent or holds no node.
  JsonPtr Get(std::string_view key) const;
  // Whether the key is present; never changes the node. False for non-objects.
  bool ContainsKey(std::string_view key) const;
  // A new key is appended; an existing key keeps its position.
  void Set(std::string_view key, JsonPtr value);
  // As Set, taking over the key's storage.
  void SetOwnedKey(std::string&& key, JsonPtr value);
  bool Remove(std::string_view key);
  const std::vector<Entry>& Entries() const { return Require<ObjectValue>("Entries").entries; }
  const Entry& EntryAt(int index) const;

  // Array operations (At and RemoveAt also serve objects, by position).
  // An index outside the node is std::out_of_range.
  const JsonPtr& At(int index) const;
  void SetAt(int index, JsonPtr value);
  void Add(JsonPtr value);
  void RemoveAt(int index);
  void Clear();
  const std::vector<JsonPtr>& Elements() const { return Require<ArrayValue>("Elements"); }

  // The text form: a string's text, a number's decimal text, "true"/"false",
  // "null" for a none node, and compact JSON for objects and arrays.
  std::string ToString() const;

  // Same kinds and values throughout (object entries in the same order).
  static bool DeepEquals(const JsonData* a, const JsonData* b);

 private:
  // Open-addressing index from key to entry position, built once an object
  // grows past a few entries so that parsing wide objects stays linear.
  struct KeyIndex {
    std::vector<uint32_t> slots;  // entry position + 1; 0 = empty
  };
  struct ObjectValue {
    std::vector<Entry> entries;
    std::unique_ptr<KeyIndex> index;
  };
  using ArrayValue = std::vector<JsonPtr>;

  // The variant's order follows EJsonType.
  using Value = std::variant<std::monostate, ObjectValue, ArrayValue, std::string, int32_t, int64_t, double, bool>;

  // The value when the node is of that kind, else a JsonTreeError.
  template <typename T>
  const T& Require(const char* operation) const {
    if (const T* v = std::get_if<T>(&_value)) [[likely]]
      return *v;
    WrongKind(operation, GetJsonType());
  }
  [[noreturn]] static void WrongKind(const char* operation, EJsonType type);

  ObjectValue& RequireObject(const char* operation);
  const ObjectValue& RequireObject(const char* operation) const;
  int FindKey(const ObjectValue& object, std::string_view key) const;
  static void IndexInsert(ObjectValue& object, uint32_t position);
  static void RebuildIndex(ObjectValue& object);

  Value _value;
};

}  // namespace VeltoEngine
