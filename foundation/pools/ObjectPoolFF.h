#pragma once

#include <string>

#include "engine/core/Log.h"
#include "foundation/pools/ObjectPool.h"

namespace VeltoEngine {

// An item that carries its own pool list node, made with the item and
// holding the item itself.
template <typename T>
class IObjectPoolFFItem {
 public:
  virtual ~IObjectPoolFFItem() = default;
  virtual ObjectPoolListNode<T*>& _pObjectPoolListNode() = 0;
};

// The pool for items that carry their own list node: giving an item back
// needs no search, and growing the pool makes no list nodes. Giving back an
// item that is not active is a misuse and fails with std::logic_error.
template <typename T>
class ObjectPoolFF : public ObjectPool<T*> {
  static_assert(std::is_base_of_v<IObjectPoolFFItem<T>, T>, "pool items implement IObjectPoolFFItem<T>");

 public:
  using Base = ObjectPool<T*>;
  using typename Base::DInternalAlloc;
  using typename Base::DInternalFree;
  using typename Base::ListNode;

  explicit ObjectPoolFF(int size = 0, DInternalAlloc internalAllocFn = {}, DInternalFree internalFreeFn = {})
      : Base(typename Base::DeferSize{}, std::move(internalAllocFn), std::move(internalFreeFn)) {
    this->Size(size);
  }

 protected:
  ListNode* InitListNode(T* obj) override {
    if (!obj) {
      engine::Log::Error("[ObjectPoolFF] InitListNode: the make function gave no item");
      return nullptr;
    }
    return &obj->_pObjectPoolListNode();
  }

  ListNode* GetActiveListNode(T* const& obj) override {
    ListNode* node = &obj->_pObjectPoolListNode();
    if (!this->_activeList.Holds(node))
      throw std::logic_error("[ObjectPoolFF] Free: the item is not active in this pool");
    return node;
  }
};

}  // namespace VeltoEngine
