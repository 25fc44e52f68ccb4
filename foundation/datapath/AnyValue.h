/*
 * Models a loosely typed tree whose nodes carry a kind tag plus storage for a text, a list and a
 * map. The factory functions set the tag and create the matching container together, and the
 * private accessors Elements and Fields check the tag before handing that container out. List and
 * map operations go through these accessors and throw on the wrong kind, whereas the TryGet reads
 * for simple values, fields and elements test the tag themselves and report false. Children are
 * held by shared pointer, so one node can sit in several parents and a change to it shows in each.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VeltoEngine {

enum class EAnyValueType : int32_t { NULL_VALUE = 0, SIMPLE = 1, ARRAY = 2, OBJECT = 3 };

// Raised by the operations a node kind does not offer at all.
class NotImplementedError : public std::logic_error {
 public:
  // Being a std::logic_error, it is also caught by handlers for the wrong-kind errors thrown by
  // Elements and Fields.
  NotImplementedError() : std::logic_error("The operation is not implemented for this node kind") {}
};

// One node of a loosely typed tree: nothing, a text, an ordered list of
// nodes or a text-keyed map of nodes. T is the concrete node class. Nodes
// are shared: a node read from a list or map is the one held there.
template <typename T>
class AnyValueBase {
 public:
  using Node = std::shared_ptr<T>;
  using Pair = std::pair<const std::string, Node>;

  // A node made directly rather than through a factory keeps the NULL_VALUE tag and has neither
  // container.
  static Node NewSimple(std::string simpleValue) {
    Node node = std::make_shared<T>();
    node->_type = EAnyValueType::SIMPLE;
    node->_simpleValue = std::move(simpleValue);
    return node;
  }
  static Node NewArray() {
    Node node = std::make_shared<T>();
    node->_type = EAnyValueType::ARRAY;
    // Creates an empty vector inside the optional. Elements dereferences it on the strength of the
    // tag alone, so the tag and the container must be set together.
    node->_arrayElements.emplace();
    return node;
  }
  static Node NewObject() {
    Node node = std::make_shared<T>();
    node->_type = EAnyValueType::OBJECT;
    node->_objectFields.emplace();
    return node;
  }

  EAnyValueType _pType() const { return _type; }
  const std::string& _pSimpleValue() const { return _simpleValue; }
  // Replaces the text only and leaves the tag as it is, so on a node that is not SIMPLE,
  // TryGetSimpleValue still returns false.
  void _pSimpleValue(std::string value) { _simpleValue = std::move(value); }

  // --- Reads that never fail ---
  bool TryGetSimpleValue(std::string& value) const {
    if (_type != EAnyValueType::SIMPLE) {
      value.clear();
      return false;
    }
    value = _simpleValue;
    return true;
  }
  // Unlike TryGetValue, this returns false on a node that is not an object instead of throwing.
  // The output is reset first, so a failed read leaves no stale node in it.
  bool TryGetObjectField(const std::string& fieldKey, Node& fieldValueOut) const {
    fieldValueOut = nullptr;
    if (_type != EAnyValueType::OBJECT) return false;
    auto it = _objectFields->find(fieldKey);
    if (it == _objectFields->end()) return false;
    fieldValueOut = it->second;
    return true;
  }
  bool TryGetArrayLength(int32_t& length) const {
    length = 0;
    if (_type != EAnyValueType::ARRAY) return false;
    length = static_cast<int32_t>(_arrayElements->size());
    return true;
  }
  // The negative test comes before the cast to size_t, which would otherwise turn -1 into a huge
  // position.
  bool TryGetArrayElement(int32_t index, Node& arrayElemOut) const {
    arrayElemOut = nullptr;
    if (_type != EAnyValueType::ARRAY || index < 0 || static_cast<size_t>(index) >= _arrayElements->size())
      return false;
    arrayElemOut = (*_arrayElements)[static_cast<size_t>(index)];
    return true;
  }

  // --- Shared by both faces ---
  int32_t Count() const {
    if (_type == EAnyValueType::OBJECT) return static_cast<int32_t>(_objectFields->size());
    if (_type == EAnyValueType::ARRAY) return static_cast<int32_t>(_arrayElements->size());
    // Simple and null nodes have no count, not even zero, so check the kind before calling this on
    // an unknown node.
    throw NotImplementedError();
  }
  bool IsReadOnly() const { return false; }
  // Empties the element list of an array node; an object node's fields are
  // emptied too, so that the one operation means the same on both faces.
  void Clear() {
    if (_type == EAnyValueType::ARRAY)
      _arrayElements->clear();
    else if (_type == EAnyValueType::OBJECT)
      _objectFields->clear();
    else
      throw std::logic_error("Clear on a node that is neither an array nor an object");
  }

  // --- List face (array nodes) ---
  const Node& operator[](int32_t index) const { return Elements().at(Position(index)); }
  // Replaces an existing element only: with three elements, index 3 throws std::out_of_range. Use
  // Add or Insert to grow the list.
  void Set(int32_t index, Node node) { Elements().at(Position(index)) = std::move(node); }
  // Compares shared pointers, so it finds the same node object, not another node with equal
  // content. Contains and Remove for lists inherit this rule.
  int32_t IndexOf(const Node& node) const {
    const auto& items = Elements();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == node) return static_cast<int32_t>(i);
    return -1;
  }
  // An index equal to the count is allowed and appends: with two elements, 0 to 2 are valid and 3
  // throws.
  void Insert(int32_t index, Node node) {
    auto& items = Elements();
    const size_t at = Position(index);
    if (at > items.size()) throw std::out_of_range("AnyValue::Insert: index out of range");
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  }
  void RemoveAt(int32_t index) {
    auto& items = Elements();
    const size_t at = Position(index);
    if (at >= items.size()) throw std::out_of_range("AnyValue::RemoveAt: index out of range");
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
  }
  void Add(Node node) { Elements().push_back(std::move(node)); }
  bool Contains(const Node& node) const { return IndexOf(node) >= 0; }
  // Removes the first occurrence only; a node added twice stays in the list once.
  bool Remove(const Node& node) {
    const int32_t at = IndexOf(node);
    if (at < 0) return false;
    RemoveAt(at);
    return true;
  }
  void CopyTo(std::vector<Node>& array, int32_t arrayIndex) const {
    const auto& items = Elements();
    const size_t start = Position(arrayIndex);
    // Subtracting after the start check avoids an overflow in start + size. With an array of 5 and
    // a start of 3, two elements fit and three throw before anything is written.
    if (start > array.size() || array.size() - start < items.size())
      throw std::out_of_range("AnyValue::CopyTo: destination too small");
    for (size_t i = 0; i < items.size(); ++i) array[start + i] = items[i];
  }
  // These are plain vector iterators, so adding or removing elements during a walk can invalidate
  // them.
  typename std::vector<Node>::const_iterator begin() const { return Elements().begin(); }
  typename std::vector<Node>::const_iterator end() const { return Elements().end(); }

  // --- Map face (object nodes) ---
  // The node under `key`; std::out_of_range when missing.
  const Node& operator[](const std::string& key) const { return Fields().at(key); }
  // Adds or replaces.
  void Set(const std::string& key, Node node) { Fields()[key] = std::move(node); }
  // Keys come in the map's sorted order, not in the order of insertion. Values walks the same map,
  // so entry i of both results belongs together as long as the node is unchanged in between.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : Fields()) keys.push_back(k);
    return keys;
  }
  std::vector<Node> Values() const {
    std::vector<Node> values;
    for (const auto& [k, v] : Fields()) values.push_back(v);
    return values;
  }
  bool ContainsKey(const std::string& key) const { return Fields().count(key) != 0; }
  // std::invalid_argument when the key is already present.
  void Add(const std::string& key, Node node) {
    if (!Fields().emplace(key, std::move(node)).second)
      throw std::invalid_argument("AnyValue::Add: the key is already present: " + key);
  }
  bool Remove(const std::string& key) { return Fields().erase(key) != 0; }
  // Throws on a node that is not an object; false means only that the key is missing. A key may
  // hold a null node, so the return value, not the pointer, tells whether it exists.
  bool TryGetValue(const std::string& key, Node& value) const {
    const auto& fields = Fields();
    auto it = fields.find(key);
    value = it == fields.end() ? nullptr : it->second;
    return it != fields.end();
  }
  void Add(const Pair& pair) { Add(pair.first, pair.second); }
  // Both the key and the node must match, the node by pointer identity.
  bool Contains(const Pair& pair) const {
    const auto& fields = Fields();
    auto it = fields.find(pair.first);
    return it != fields.end() && it->second == pair.second;
  }
  // Leaves the field alone when its key now holds a different node.
  bool Remove(const Pair& pair) { return Contains(pair) && Remove(pair.first); }
  void CopyTo(std::vector<std::pair<std::string, Node>>& array, int32_t arrayIndex) const {
    const auto& fields = Fields();
    const size_t start = Position(arrayIndex);
    if (start > array.size() || array.size() - start < fields.size())
      throw std::out_of_range("AnyValue::CopyTo: destination too small");
    size_t i = start;
    for (const auto& [k, v] : fields) array[i++] = {k, v};
  }
  // Gives a reference to the live map, so later changes to this node show through it.
  const std::map<std::string, Node>& Pairs() const { return Fields(); }

 private:
  // Rejects negatives only; the upper bound is left to each caller, since Insert accepts the end
  // position and RemoveAt does not.
  static size_t Position(int32_t index) {
    if (index < 0) throw std::out_of_range("AnyValue: negative index");
    return static_cast<size_t>(index);
  }
  std::vector<Node>& Elements() {
    if (_type != EAnyValueType::ARRAY) throw std::logic_error("AnyValue: list operation on a non-array node");
    return *_arrayElements;
  }
  // Reuses the checked accessor above. The cast is only a route to the shared check, as the result
  // is const again for the caller.
  const std::vector<Node>& Elements() const { return const_cast<AnyValueBase*>(this)->Elements(); }
  std::map<std::string, Node>& Fields() {
    if (_type != EAnyValueType::OBJECT) throw std::logic_error("AnyValue: map operation on a non-object node");
    return *_objectFields;
  }
  const std::map<std::string, Node>& Fields() const { return const_cast<AnyValueBase*>(this)->Fields(); }

  // The tag decides which of the three members below is meaningful.
  EAnyValueType _type = EAnyValueType::NULL_VALUE;
  std::string _simpleValue;
  std::optional<std::vector<Node>> _arrayElements;
  std::optional<std::map<std::string, Node>> _objectFields;
};

// Passes itself as T so that the base can create and hold nodes of the concrete class.
class AnyValue : public AnyValueBase<AnyValue> {};

namespace AnyValueExtensions {
inline bool IsSimple(EAnyValueType type) { return type == EAnyValueType::SIMPLE; }
inline bool IsArray(EAnyValueType type) { return type == EAnyValueType::ARRAY; }
inline bool IsObject(EAnyValueType type) { return type == EAnyValueType::OBJECT; }
}  // namespace AnyValueExtensions

}  // namespace VeltoEngine
