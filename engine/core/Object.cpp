#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Event.h"
#include "engine/core/Lifecycle.h"

namespace engine {

namespace detail {
uint64_t NextDelegateToken() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace detail

ObjectHandle ObjectHandle::Of(const Object* object) { return object ? object->Handle() : ObjectHandle{}; }

Object::Object() {
  ObjectTable& table = ObjectTable::Get();
  _instanceId = table._nextInstanceId++;
  _handle = table.Register(this);
}

Object::~Object() {
  if (_alive) ObjectTable::Get().Unregister(this);
}

ObjectTable& ObjectTable::Get() {
  static ObjectTable table;
  return table;
}

ObjectHandle ObjectTable::Register(Object* object) {
  uint32_t index;
  if (!_freeSlots.empty()) {
    index = _freeSlots.back();
    _freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  _slots[index].object = object;
  ++_liveCount;
  return ObjectHandle{index, _slots[index].generation};
}

void ObjectTable::Unregister(Object* object) {
  const ObjectHandle h = object->_handle;
  if (h.index == 0 || h.index >= _slots.size()) return;
  Slot& slot = _slots[h.index];
  if (slot.object != object || slot.generation != h.generation) return;
  slot.object = nullptr;
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  _freeSlots.push_back(h.index);
  object->_alive = false;
  --_liveCount;
  if (slot.owned) _garbage.push_back(std::move(slot.owned));
}

void ObjectTable::Adopt(std::unique_ptr<Object> object) {
  if (!object) return;
  const ObjectHandle h = object->_handle;
  if (!object->_alive || Lookup(h) != object.get()) {
    _garbage.push_back(std::move(object));
    return;
  }
  _slots[h.index].owned = std::move(object);
}

void ObjectTable::Release(Object* object) {
  if (object && object->_alive) Unregister(object);
}

void ObjectTable::CollectGarbage() {
  // Destructors may release further objects; keep going until none are left.
  while (!_garbage.empty()) {
    // No list of the frame may point at memory about to go.
    Lifecycle::Get().ForgetDestroyed();
    std::vector<std::unique_ptr<Object>> batch;
    batch.swap(_garbage);
    batch.clear();
  }
}

void ObjectTable::Clear() {
  for (size_t i = 1; i < _slots.size(); ++i) {
    if (_slots[i].object) Release(_slots[i].object);
  }
  CollectGarbage();
}

}  // namespace engine
