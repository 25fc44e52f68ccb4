#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/pools/ObjectPoolList.h"

namespace VeltoEngine {

namespace detail {
// "Empty" for pointer-like objects (raw and smart pointers); value types are
// never empty.
template <typename T>
bool IsEmptyPoolObject(const T& object) {
  if constexpr (std::is_pointer_v<T> || std::is_constructible_v<bool, const T&>) return !static_cast<bool>(object);
  else return false;
}
}  // namespace detail

// A fixed set of reusable objects on two lists, free and active. The pool
// never makes or releases an object by itself: only setting Size calls the
// owner's make and release functions. Objects are reused in the order they
// were given back (at the start, in the order they were made).
//
// T is the object as the pool hands it out: usually a pointer or a shared
// pointer. The pool keeps the objects it holds when it is destroyed; an
// owner whose objects need releasing sets Size to 0 first.
//
// Pointers to engine objects are held with their handles: one the engine
// destroyed (a scene load takes pooled scene objects with it) is never lent
// or visited again; it leaves the pool, without the release function, at
// the pool's next lend, give-back, resize or walk.
template <typename T>
class ObjectPool {
 public:
  using DInternalAlloc = std::function<T()>;
  using DInternalFree = std::function<void(T obj)>;
  using ListNode = ObjectPoolListNode<T>;
  using List = ObjectPoolList<T>;

  explicit ObjectPool(int size = 0, DInternalAlloc internalAllocFn = {}, DInternalFree internalFreeFn = {})
      : ObjectPool(DeferSize{}, std::move(internalAllocFn), std::move(internalFreeFn)) {
    Size(size);
  }
  virtual ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // The object free for the longest, or empty when none is free.
  T Allocate();
  // Gives an object back; an empty one, or one that is not active, is ignored.
  void Free(const T& obj);
  // Gives back up to `count` objects, the earliest lent first.
  void FreeOldest(int count = 1);
  // Gives back every active object for which the predicate holds, front to back.
  void FreeSome(const std::function<bool(const T&)>& predicate);
  void FreeAll();

  int Size() const { return _freeList.Count() + _activeList.Count(); }
  // Grows with the make function or shrinks with the release function (free
  // objects first, from the last; then active ones, newest first, while
  // their borrowers may still hold them). Below 0 empties the pool.
  void Size(int size);
  int FreeCount() const { return _freeList.Count(); }
  int ActiveCount() const { return _activeList.Count(); }
  // The active list itself, oldest allocation first.
  const List& ActiveList() const { return _activeList; }

  // A one-pass walk over the active objects, front to back. The next node is
  // taken before an object is handed out, so giving back the object just
  // handed out does not break the walk; an object lent during the walk is
  // visited unless it was lent while the walk stood at the last object. When
  // the taken next object leaves the active list meanwhile, the walk goes on
  // with the one after it.
  class ActiveObjectsSequence {
   public:
    class Iterator {
     public:
      T& operator*() const { return _current->Value(); }
      Iterator& operator++() {
        _current = _sequence->TakeNext();
        return *this;
      }
      bool operator==(const Iterator& other) const { return _current == other._current; }

     private:
      friend class ActiveObjectsSequence;
      Iterator(ActiveObjectsSequence* sequence, ListNode* current) : _sequence(sequence), _current(current) {}
      ActiveObjectsSequence* _sequence;
      ListNode* _current;
    };

    explicit ActiveObjectsSequence(ObjectPool* pool) : _pool(pool) { _pool->BeginWalk(&_next); }
    ~ActiveObjectsSequence() {
      if (_pool) _pool->EndWalk(&_next);
    }
    ActiveObjectsSequence(ActiveObjectsSequence&& other) noexcept
        : _pool(std::exchange(other._pool, nullptr)), _next(other._next), _started(other._started) {
      if (_pool) _pool->MoveWalk(&other._next, &_next);
    }
    ActiveObjectsSequence(const ActiveObjectsSequence&) = delete;
    ActiveObjectsSequence& operator=(const ActiveObjectsSequence&) = delete;
    ActiveObjectsSequence& operator=(ActiveObjectsSequence&&) = delete;

    // The walk can be begun once; ask ActiveObjects for a new one.
    Iterator begin() {
      if (_started) throw std::logic_error("[ObjectPool] ActiveObjects: a walk cannot be restarted");
      _started = true;
      _pool->DropGone();
      _next = _pool->_activeList.First();
      return Iterator(this, TakeNext());
    }
    Iterator end() { return Iterator(this, nullptr); }

   private:
    ListNode* TakeNext() {
      ListNode* node = _next;
      while (node && node->IsGone()) node = node->Next();  // destroyed during the walk
      _next = node ? node->Next() : nullptr;
      return node;
    }
    ObjectPool* _pool;
    ListNode* _next = nullptr;
    bool _started = false;
  };
  ActiveObjectsSequence ActiveObjects() { return ActiveObjectsSequence(this); }

 protected:
  struct DeferSize {};
  // For derived pools whose node operations must be in place before the
  // pool first grows: they set Size in their own constructor.
  ObjectPool(DeferSize, DInternalAlloc internalAllocFn, DInternalFree internalFreeFn);

  // The node that will carry a newly made object.
  virtual ListNode* InitListNode(T obj);
  // The node of an active object, or nullptr.
  virtual ListNode* GetActiveListNode(const T& obj);

  List _activeList;

 private:
  void Give(ListNode* node);
  void TakeFromActive(ListNode* node);
  void Drop(ListNode* node);
  void DropGone();
  void BeginWalk(ListNode** cursor);
  void MoveWalk(ListNode** from, ListNode** to);
  void EndWalk(ListNode** cursor);

  List _freeList;
  DInternalAlloc _internalAlloc;
  DInternalFree _internalFree;
  // The next-node cursors of the walks in progress: a node that leaves the
  // active list moves every cursor on it to the node after it. Pool-made
  // nodes released during a walk are kept until the last walk ends, so that
  // an object just handed out stays readable.
  std::vector<ListNode**> _cursors;
  std::vector<std::unique_ptr<ListNode>> _retired;
};

template <typename T>
ObjectPool<T>::ObjectPool(DeferSize, DInternalAlloc internalAllocFn, DInternalFree internalFreeFn)
    : _internalAlloc(internalAllocFn ? std::move(internalAllocFn) : DInternalAlloc([] { return T{}; })),
      _internalFree(internalFreeFn ? std::move(internalFreeFn) : DInternalFree([](T) {})) {}

template <typename T>
ObjectPool<T>::~ObjectPool() {
  for (List* list : {&_freeList, &_activeList}) {
    while (ListNode* node = list->First()) {
      list->Remove(node);
      if (node->_ownedByPool) delete node;
    }
  }
}

template <typename T>
typename ObjectPool<T>::ListNode* ObjectPool<T>::InitListNode(T obj) {
  auto* node = new ListNode(std::move(obj));
  node->_ownedByPool = true;
  return node;
}

template <typename T>
typename ObjectPool<T>::ListNode* ObjectPool<T>::GetActiveListNode(const T& obj) {
  for (ListNode* node = _activeList.First(); node; node = node->Next())
    if (node->Value() == obj) return node;
  return nullptr;
}

template <typename T>
void ObjectPool<T>::DropGone() {
  if constexpr (IsEngineObjectPointer<T>()) {
    for (List* list : {&_freeList, &_activeList}) {
      for (ListNode* node = list->First(); node;) {
        ListNode* next = node->Next();
        if (node->IsGone()) {
          if (list == &_activeList) TakeFromActive(node);
          else list->Remove(node);
          Drop(node);
        }
        node = next;
      }
    }
  }
}

template <typename T>
T ObjectPool<T>::Allocate() {
  DropGone();
  ListNode* node = _freeList.First();
  if (!node) return T{};
  _freeList.Remove(node);
  _activeList.PushBack(node);
  return node->Value();
}

template <typename T>
void ObjectPool<T>::Free(const T& obj) {
  if (detail::IsEmptyPoolObject(obj)) return;
  DropGone();
  if (ListNode* node = GetActiveListNode(obj)) Give(node);
}

template <typename T>
void ObjectPool<T>::TakeFromActive(ListNode* node) {
  if (!_activeList.Holds(node)) throw std::logic_error("[ObjectPool] the object is not active in this pool");
  for (ListNode** cursor : _cursors)
    if (*cursor == node) *cursor = node->Next();
  _activeList.Remove(node);
}

template <typename T>
void ObjectPool<T>::Give(ListNode* node) {
  TakeFromActive(node);
  _freeList.PushBack(node);
}

template <typename T>
void ObjectPool<T>::FreeOldest(int count) {
  DropGone();
  for (int i = 0; i < count && !_activeList.Empty(); ++i) Give(_activeList.First());
}

template <typename T>
void ObjectPool<T>::FreeSome(const std::function<bool(const T&)>& predicate) {
  if (!predicate) return;
  DropGone();
  ListNode* next = _activeList.First();
  BeginWalk(&next);
  while (ListNode* node = next) {
    next = node->Next();
    if (node->IsGone()) continue;  // destroyed by an earlier call of the predicate
    const T object = node->Value();  // a copy: the predicate may change the lists
    if (predicate(object) && _activeList.Holds(node)) Give(node);
  }
  EndWalk(&next);
}

template <typename T>
void ObjectPool<T>::FreeAll() {
  DropGone();
  while (!_activeList.Empty()) Give(_activeList.First());
}

template <typename T>
void ObjectPool<T>::Size(int size) {
  DropGone();
  int current = Size();
  if (size < 0) size = 0;
  for (; current < size; ++current) {
    T obj = _internalAlloc();
    ListNode* node = InitListNode(std::move(obj));
    if (!node) break;
    _freeList.PushBack(node);
  }
  for (; current > size; --current) {
    List& list = _freeList.Empty() ? _activeList : _freeList;
    ListNode* node = list.Last();
    if (!node) break;
    T obj = node->Value();
    // An earlier release may have destroyed this engine object as well.
    const bool gone = node->IsGone();
    // The node leaves first: the release function may destroy an item that
    // carries its own node.
    if (&list == &_activeList) TakeFromActive(node);
    else list.Remove(node);
    Drop(node);
    if (!gone) _internalFree(std::move(obj));
  }
}

template <typename T>
void ObjectPool<T>::Drop(ListNode* node) {
  if (!node->_ownedByPool) return;
  if (!_cursors.empty()) _retired.emplace_back(node);
  else delete node;
}

template <typename T>
void ObjectPool<T>::BeginWalk(ListNode** cursor) {
  _cursors.push_back(cursor);
}

template <typename T>
void ObjectPool<T>::MoveWalk(ListNode** from, ListNode** to) {
  for (ListNode**& cursor : _cursors)
    if (cursor == from) cursor = to;
}

template <typename T>
void ObjectPool<T>::EndWalk(ListNode** cursor) {
  std::erase(_cursors, cursor);
  if (_cursors.empty()) _retired.clear();
}

}  // namespace VeltoEngine
