#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace VeltoEngine {

// A pool value that is a pointer to an engine object (a scene object or a
// component), which the engine may destroy while the pool holds it.
template <typename T>
constexpr bool IsEngineObjectPointer() {
  if constexpr (std::is_pointer_v<T>) return std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
  else return false;
}

template <typename T>
class ObjectPoolList;

// One node of a pool's doubly linked list. A node knows the list it is in,
// so that removing it from the wrong list is caught instead of corrupting
// both. A node that is destroyed while linked takes itself out first.
template <typename T>
class ObjectPoolListNode {
 public:
  explicit ObjectPoolListNode(T value = T{}) : _value(std::move(value)) {
    if constexpr (IsEngineObjectPointer<T>()) _object = engine::ObjectHandle::Of(_value);
  }
  ~ObjectPoolListNode();
  ObjectPoolListNode(const ObjectPoolListNode&) = delete;
  ObjectPoolListNode& operator=(const ObjectPoolListNode&) = delete;

  T& Value() { return _value; }
  const T& Value() const { return _value; }
  ObjectPoolListNode* Next() const { return _next; }
  ObjectPoolListNode* Previous() const { return _previous; }
  const ObjectPoolList<T>* List() const { return _list; }
  // The value is an engine object that has been destroyed (known from its
  // handle, so the object itself is not read).
  bool IsGone() const { return _object.IsSet() && !_object.IsAlive(); }

 private:
  friend class ObjectPoolList<T>;
  template <typename>
  friend class ObjectPool;

  T _value;
  ObjectPoolListNode* _previous = nullptr;
  ObjectPoolListNode* _next = nullptr;
  ObjectPoolList<T>* _list = nullptr;
  engine::ObjectHandle _object;  // set for engine objects, from the value the node was made with
  bool _ownedByPool = false;  // made by the pool (deleted by it) rather than carried by an item
};

// A doubly linked list of nodes it does not own. Moving a node between two
// lists allocates nothing.
template <typename T>
class ObjectPoolList {
 public:
  ObjectPoolList() = default;
  ~ObjectPoolList() { Clear(); }
  ObjectPoolList(const ObjectPoolList&) = delete;
  ObjectPoolList& operator=(const ObjectPoolList&) = delete;

  using Node = ObjectPoolListNode<T>;

  Node* First() const { return _first; }
  Node* Last() const { return _last; }
  int Count() const { return _count; }
  bool Empty() const { return _count == 0; }
  bool Holds(const Node* node) const { return node && node->_list == this; }

  void PushBack(Node* node) {
    if (node->_list) throw std::logic_error("[ObjectPool] a list node is already in a list");
    node->_list = this;
    node->_previous = _last;
    node->_next = nullptr;
    if (_last) _last->_next = node;
    else _first = node;
    _last = node;
    ++_count;
  }

  // Fails with std::logic_error when the node is not in this list.
  void Remove(Node* node) {
    if (!Holds(node)) throw std::logic_error("[ObjectPool] the list node is not in this list");
    if (node->_previous) node->_previous->_next = node->_next;
    else _first = node->_next;
    if (node->_next) node->_next->_previous = node->_previous;
    else _last = node->_previous;
    node->_previous = node->_next = nullptr;
    node->_list = nullptr;
    --_count;
  }

  // Unlinks every node (it owns none of them).
  void Clear() {
    while (_first) Remove(_first);
  }

  // Forward iteration over the values.
  class Iterator {
   public:
    explicit Iterator(Node* node) : _node(node) {}
    T& operator*() const { return _node->Value(); }
    Iterator& operator++() {
      _node = _node->Next();
      return *this;
    }
    bool operator==(const Iterator& other) const { return _node == other._node; }

   private:
    Node* _node;
  };
  Iterator begin() const { return Iterator(_first); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  Node* _first = nullptr;
  Node* _last = nullptr;
  int _count = 0;
};

template <typename T>
ObjectPoolListNode<T>::~ObjectPoolListNode() {
  if (_list) _list->Remove(this);
}

}  // namespace VeltoEngine
