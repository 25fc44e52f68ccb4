/*
 * Stores one JSON value per node in a variant whose active alternative is the node's kind, so
 * changing the value and changing the kind are the same act. Objects keep their entries in a
 * vector, in insertion order, and beyond a small size also a hash index of positions into that
 * vector. Every change to the entries must therefore leave the index matching or drop it. A none
 * node turns into an object or array on its first HasKey, Set or Add, while other kind mismatches
 * in the modifying calls mostly throw JsonTreeError.
 */
#include "foundation/json/JsonData.h"

#include <cstring>
#include <functional>

#include "foundation/json/JsonNumbers.h"
#include "foundation/json/JsonWriter.h"

namespace VeltoEngine {

namespace {
// Objects up to this size are searched linearly; larger ones get an index.
constexpr size_t INDEX_THRESHOLD = 12;

size_t HashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

// Declared noreturn, which is why callers may dereference their pointer after the check and may
// end without a return statement.
void JsonData::WrongKind(const char* operation, EJsonType type) {
  throw JsonTreeError(std::string(operation) + ": node is of kind " + JsonTypeName(type));
}

const char* JsonTypeName(EJsonType type) {
  switch (type) {
    case EJsonType::NONE: return "None";
    case EJsonType::OBJECT: return "Object";
    case EJsonType::ARRAY: return "Array";
    case EJsonType::STRING: return "String";
    case EJsonType::INT: return "Int";
    case EJsonType::LONG: return "Long";
    case EJsonType::DOUBLE: return "Double";
    case EJsonType::BOOLEAN: return "Boolean";
  }
  // Reached only by a value outside the enum; the switch has no default.
  return "None";
}

// Emplacing discards the old content even when the kind stays the same: calling this with OBJECT
// on a filled object empties it and drops its index.
void JsonData::SetJsonType(EJsonType type) {
  switch (type) {
    case EJsonType::NONE: _value.emplace<std::monostate>(); break;
    case EJsonType::OBJECT: _value.emplace<ObjectValue>(); break;
    case EJsonType::ARRAY: _value.emplace<ArrayValue>(); break;
    case EJsonType::STRING: _value.emplace<std::string>(); break;
    case EJsonType::INT: _value.emplace<int32_t>(0); break;
    case EJsonType::LONG: _value.emplace<int64_t>(0); break;
    case EJsonType::DOUBLE: _value.emplace<double>(0.0); break;
    case EJsonType::BOOLEAN: _value.emplace<bool>(false); break;
  }
}


int JsonData::Count() const {
  if (const auto* o = std::get_if<ObjectValue>(&_value)) return static_cast<int>(o->entries.size());
  if (const auto* a = std::get_if<ArrayValue>(&_value)) return static_cast<int>(a->size());
  return 0;
}

void JsonData::AdoptEntries(std::vector<Entry>&& entries) {
  ObjectValue& o = _value.emplace<ObjectValue>();
  o.entries = std::move(entries);
  // One rebuild for the whole batch; the emplaced object starts without an index, and a small
  // batch stays that way.
  RebuildIndex(o);
}

void JsonData::AdoptElements(std::vector<JsonPtr>&& elements) { _value.emplace<ArrayValue>(std::move(elements)); }

JsonData::ObjectValue& JsonData::RequireObject(const char* operation) {
  if (auto* o = std::get_if<ObjectValue>(&_value)) return *o;
  WrongKind(operation, GetJsonType());
}
const JsonData::ObjectValue& JsonData::RequireObject(const char* operation) const {
  if (const auto* o = std::get_if<ObjectValue>(&_value)) return *o;
  WrongKind(operation, GetJsonType());
}

// Returns the position in the entries vector, or -1. The position holds only until the next
// removal, since erasing shifts the later entries down.
int JsonData::FindKey(const ObjectValue& object, std::string_view key) const {
  const std::vector<Entry>& entries = object.entries;
  if (!object.index) {
    // Keys of a small object mostly differ in length or first byte, so
    // those are compared before the bytes.
    const size_t size = key.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& k = entries[i].key;
      // The size == 0 test comes first so that key[0] is not read for an empty key.
      if (k.size() == size && (size == 0 || k[0] == key[0]) && std::memcmp(k.data(), key.data(), size) == 0)
        return static_cast<int>(i);
    }
    return -1;
  }
  const std::vector<uint32_t>& slots = object.index->slots;
  // Slot counts are powers of two, so the mask does the work of a modulo.
  const size_t mask = slots.size() - 1;
  // Linear probing that wraps at the end: with 32 slots and a start of 30 it tries 30, 31, 0 and
  // so on. It must end, because at most half the slots are taken and an empty one is always met.
  for (size_t s = HashKey(key) & mask;; s = (s + 1) & mask) {
    const uint32_t slot = slots[s];
    if (slot == 0) return -1;
    // Different keys can share a probe run, so the stored key itself is compared, not just its
    // hash.
    if (entries[slot - 1].key == key) return static_cast<int>(slot - 1);
  }
}

// Expects the entry to be in the vector already and the index to exist; its key must not be
// indexed yet, as no check for duplicates is made here.
void JsonData::IndexInsert(ObjectValue& object, uint32_t position) {
  std::vector<uint32_t>& slots = object.index->slots;
  // Keep the load factor at most one half.
  if ((object.entries.size()) * 2 > slots.size()) {
    // The size counts the new entry: the 17th against 32 slots gives 34 > 32, and the rebuild
    // doubles to 64 slots and places that entry too, so there is nothing left to insert.
    RebuildIndex(object);
    return;
  }
  const size_t mask = slots.size() - 1;
  size_t s = HashKey(object.entries[position].key) & mask;
  while (slots[s] != 0) s = (s + 1) & mask;
  slots[s] = position + 1;
}

// Brings the index in line with the entries from scratch. At 12 entries or fewer it removes the
// index, which sends FindKey back to the linear search.
void JsonData::RebuildIndex(ObjectValue& object) {
  if (object.entries.size() <= INDEX_THRESHOLD) {
    object.index.reset();
    return;
  }
  // Smallest power of two from 32 up that holds twice the entries: 13 to 16 entries give 32 slots,
  // 20 entries give 64.
  size_t capacity = 32;
  while (capacity < object.entries.size() * 2) capacity *= 2;
  if (!object.index) object.index = std::make_unique<KeyIndex>();
  std::vector<uint32_t>& slots = object.index->slots;
  // Assigning clears every slot, so no stale position survives when an existing index is reused.
  slots.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < object.entries.size(); ++i) {
    size_t s = HashKey(object.entries[i].key) & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = static_cast<uint32_t>(i + 1);
  }
}

// Not const because of the conversion of a none node; use ContainsKey for a plain test.
bool JsonData::HasKey(std::string_view key) {
  if (IsNone()) _value.emplace<ObjectValue>();
  return FindKey(RequireObject("HasKey"), key) >= 0;
}

JsonPtr JsonData::Get(std::string_view key) const {
  const auto* o = std::get_if<ObjectValue>(&_value);
  if (!o) return nullptr;
  const int i = FindKey(*o, key);
  // The caller gets its own share of the node, which stays alive even if the entry is later
  // replaced or removed.
  return i < 0 ? nullptr : o->entries[static_cast<size_t>(i)].value;
}

// Tells an entry that holds no node from a missing key, two cases that Get reports alike.
bool JsonData::ContainsKey(std::string_view key) const {
  const auto* o = std::get_if<ObjectValue>(&_value);
  return o && FindKey(*o, key) >= 0;
}

void JsonData::Set(std::string_view key, JsonPtr value) {
  if (IsNone()) _value.emplace<ObjectValue>();
  ObjectValue& o = RequireObject("Set");
  const int i = FindKey(o, key);
  if (i >= 0) {
    o.entries[static_cast<size_t>(i)].value = std::move(value);
    return;
  }
  // The key is copied into a string only here, so overwriting an existing entry never allocates
  // one.
  SetOwnedKey(std::string(key), std::move(value));
}

void JsonData::SetOwnedKey(std::string&& key, JsonPtr value) {
  if (IsNone()) _value.emplace<ObjectValue>();
  ObjectValue& o = RequireObject("Set");
  const int i = FindKey(o, key);
  if (i >= 0) {
    o.entries[static_cast<size_t>(i)].value = std::move(value);
    return;
  }
  // The entry goes in before the index is touched, since both index functions read the key from
  // the vector. The 13th entry is the one that first builds an index.
  o.entries.push_back({std::move(key), std::move(value)});
  const auto position = static_cast<uint32_t>(o.entries.size() - 1);
  if (o.index)
    IndexInsert(o, position);
  else if (o.entries.size() > INDEX_THRESHOLD)
    RebuildIndex(o);
}

bool JsonData::Remove(std::string_view key) {
  auto* o = std::get_if<ObjectValue>(&_value);
  if (!o) return false;
  const int i = FindKey(*o, key);
  if (i < 0) return false;
  o->entries.erase(o->entries.begin() + i);
  // Erasing moves every later entry down by one, so the stored positions are wrong until rebuilt.
  // Removal thus costs time in proportion to the object's size.
  RebuildIndex(*o);
  return true;
}


// The reference points into the vector, so adding or removing entries can invalidate it.
const JsonData::Entry& JsonData::EntryAt(int index) const {
  const ObjectValue& o = RequireObject("EntryAt");
  if (index < 0 || static_cast<size_t>(index) >= o.entries.size())
    throw std::out_of_range("JsonData: entry index " + std::to_string(index) + " is outside the object");
  return o.entries[static_cast<size_t>(index)];
}

// Gives the stored pointer by reference, which may be null and does not outlast a change to the
// container. Copy it to keep the node.
const JsonPtr& JsonData::At(int index) const {
  if (std::holds_alternative<ObjectValue>(_value)) return EntryAt(index).value;
  const auto* a = std::get_if<ArrayValue>(&_value);
  if (!a) WrongKind("At", GetJsonType());
  if (index < 0 || static_cast<size_t>(index) >= a->size())
    throw std::out_of_range("JsonData: index " + std::to_string(index) + " is outside the array");
  return (*a)[static_cast<size_t>(index)];
}

// Unlike At, this takes arrays only; an object throws JsonTreeError. It replaces an existing
// element and never extends the array.
void JsonData::SetAt(int index, JsonPtr value) {
  auto* a = std::get_if<ArrayValue>(&_value);
  if (!a) WrongKind("SetAt", GetJsonType());
  if (index < 0 || static_cast<size_t>(index) >= a->size())
    throw std::out_of_range("JsonData: index " + std::to_string(index) + " is outside the array");
  (*a)[static_cast<size_t>(index)] = std::move(value);
}

void JsonData::Add(JsonPtr value) {
  // Only a none node is converted; Add on an object throws, as there is no key to store under.
  if (IsNone()) _value.emplace<ArrayValue>();
  auto* a = std::get_if<ArrayValue>(&_value);
  if (!a) WrongKind("Add", GetJsonType());
  a->push_back(std::move(value));
}

void JsonData::RemoveAt(int index) {
  if (auto* o = std::get_if<ObjectValue>(&_value)) {
    // Throws before anything is erased, so a bad index leaves the object unchanged.
    EntryAt(index);  // range check
    o->entries.erase(o->entries.begin() + index);
    RebuildIndex(*o);
    return;
  }
  auto* a = std::get_if<ArrayValue>(&_value);
  if (!a) WrongKind("RemoveAt", GetJsonType());
  if (index < 0 || static_cast<size_t>(index) >= a->size())
    throw std::out_of_range("JsonData: index " + std::to_string(index) + " is outside the array");
  a->erase(a->begin() + index);
}

// Keeps the kind, so a cleared object is still an object. A none node throws here too, though its
// Count is 0.
void JsonData::Clear() {
  if (auto* o = std::get_if<ObjectValue>(&_value)) {
    o->entries.clear();
    o->index.reset();
  } else if (auto* a = std::get_if<ArrayValue>(&_value)) {
    a->clear();
  } else {
    WrongKind("Clear", GetJsonType());
  }
}


std::string JsonData::ToString() const {
  switch (GetJsonType()) {
    case EJsonType::NONE: return "null";
    // A string node gives its raw text without quotes or escapes, so this result is not JSON for
    // strings.
    case EJsonType::STRING: return std::get<std::string>(_value);
    case EJsonType::INT: return std::to_string(std::get<int32_t>(_value));
    case EJsonType::LONG: return std::to_string(std::get<int64_t>(_value));
    case EJsonType::DOUBLE: return JsonNumbers::DoubleToText(std::get<double>(_value));
    case EJsonType::BOOLEAN: return std::get<bool>(_value) ? "true" : "false";
    case EJsonType::OBJECT:
    case EJsonType::ARRAY: {
      JsonWriter writer;
      writer.WriteTreeLenient(this);
      return writer.TakeText();
    }
  }
  return {};
}

// Recurses by kind and value without numeric conversion: an INT 1 and a LONG 1 are unequal.
bool JsonData::DeepEquals(const JsonData* a, const JsonData* b) {
  // Covers a node compared with itself and two null pointers. A null pointer against a none node
  // fails the next test, so the two do not count as equal.
  if (a == b) return true;
  if (!a || !b || a->GetJsonType() != b->GetJsonType()) return false;
  switch (a->GetJsonType()) {
    case EJsonType::NONE: return true;
    case EJsonType::OBJECT: {
      const auto& ea = a->Entries();
      const auto& eb = b->Entries();
      if (ea.size() != eb.size()) return false;
      // Entries are paired by position, so objects with the same members in a different order
      // compare as unequal.
      for (size_t i = 0; i < ea.size(); ++i)
        if (ea[i].key != eb[i].key || !DeepEquals(ea[i].value.get(), eb[i].value.get())) return false;
      return true;
    }
    case EJsonType::ARRAY: {
      const auto& ea = a->Elements();
      const auto& eb = b->Elements();
      if (ea.size() != eb.size()) return false;
      for (size_t i = 0; i < ea.size(); ++i)
        if (!DeepEquals(ea[i].get(), eb[i].get())) return false;
      return true;
    }
    case EJsonType::STRING: return a->GetString() == b->GetString();
    case EJsonType::INT: return a->GetInt() == b->GetInt();
    case EJsonType::LONG: return a->GetLong() == b->GetLong();
    case EJsonType::DOUBLE: {
      // Bit equality: -0.0 and 0.0 differ, and a NaN equals itself.
      const double x = a->GetDouble(), y = b->GetDouble();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case EJsonType::BOOLEAN: return a->GetBoolean() == b->GetBoolean();
  }
  return false;
}

}  // namespace VeltoEngine
