#pragma once

#include <cstddef>

namespace VeltoEngine {

template <typename T>
class InstanceList;

// A node of an InstanceList, owned by the instance it holds. A node leaves
// its list when it is destroyed, so a destroyed instance never dangles there.
template <typename T>
class InstanceListNode {
 public:
  explicit InstanceListNode(T* value) : _value(value) {}
  InstanceListNode(const InstanceListNode&) = delete;
  InstanceListNode& operator=(const InstanceListNode&) = delete;
  ~InstanceListNode() {
    if (_list) _list->Remove(*this);
  }

  T* _pValue() const { return _value; }
  InstanceList<T>* _pList() const { return _list; }
  InstanceListNode* _pNext() const { return _next; }

 private:
  friend class InstanceList<T>;
  T* _value;
  InstanceList<T>* _list = nullptr;
  InstanceListNode* _prev = nullptr;
  InstanceListNode* _next = nullptr;
};

// A doubly linked list of nodes that live in their instances, oldest first.
template <typename T>
class InstanceList {
 public:
  InstanceList() = default;
  InstanceList(const InstanceList&) = delete;
  InstanceList& operator=(const InstanceList&) = delete;
  ~InstanceList() {
    while (_first) Remove(*_first);
  }

  // Appends a node that is in no list; false (nothing changed) otherwise.
  bool Append(InstanceListNode<T>& node) {
    if (node._list) return false;
    node._list = this;
    node._prev = _last;
    node._next = nullptr;
    (_last ? _last->_next : _first) = &node;
    _last = &node;
    ++_count;
    return true;
  }
  // Removes a node of this list; false (nothing changed) for any other.
  bool Remove(InstanceListNode<T>& node) {
    if (node._list != this) return false;
    (node._prev ? node._prev->_next : _first) = node._next;
    (node._next ? node._next->_prev : _last) = node._prev;
    node._list = nullptr;
    node._prev = node._next = nullptr;
    --_count;
    return true;
  }

  InstanceListNode<T>* _pFirst() const { return _first; }
  size_t _pCount() const { return _count; }

 private:
  InstanceListNode<T>* _first = nullptr;
  InstanceListNode<T>* _last = nullptr;
  size_t _count = 0;
};

}  // namespace VeltoEngine
