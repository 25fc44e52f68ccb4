#include "engine/core/Object.h"

#include <atomic>

#if WAREHOUSE_CHECKED_HANDLES
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/StackTrace.h"
#include "engine/core/Time.h"
#endif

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

void Object::BindToLife(std::weak_ptr<detail::OwnedLink> link) const {
  // Links end on their own too (a handler removed, a slot replaced): clear
  // the expired ones now and then so a long-lived owner does not collect them.
  if (_lifeBound.size() >= 8 && _lifeBound.size() == _lifeBound.capacity())
    std::erase_if(_lifeBound, [](const std::weak_ptr<detail::OwnedLink>& l) { return l.expired(); });
  _lifeBound.push_back(std::move(link));
}

void Object::DropLifeBound() const {
  // Taken first: a dropped callable's captures may destroy further objects
  // or bind new links while this runs.
  while (!_lifeBound.empty()) {
    std::vector<std::weak_ptr<detail::OwnedLink>> links;
    links.swap(_lifeBound);
    for (const std::weak_ptr<detail::OwnedLink>& weak : links)
      if (std::shared_ptr<detail::OwnedLink> link = weak.lock()) link->Drop();
  }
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
#if WAREHOUSE_CHECKED_HANDLES
  RecordDeath(object);
#endif
  object->_alive = false;
  --_liveCount;
  if (slot.owned) _garbage.push_back(std::move(slot.owned));
  // After the object reads dead, so that nothing dropped here can bind to it again.
  object->DropLifeBound();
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

#if WAREHOUSE_CHECKED_HANDLES
namespace engine {
namespace {

// Enough deaths to name any handle a frame or two old; the bound keeps long
// runs from growing without end.
constexpr size_t kObituaryLimit = 1 << 16;

uint64_t HandleKey(ObjectHandle handle) { return (uint64_t{handle.index} << 32) | handle.generation; }

std::string Demangled(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = (status == 0 && plain) ? plain : name;
  std::free(plain);
  return text;
}

// "Forklift" out of "... HandleSignature() [with T = Forklift]".
std::string HandleTypeFromSignature(const char* signature) {
  std::string text = signature;
  const std::string marker = "T = ";
  const size_t start = text.find(marker);
  if (start == std::string::npos) return text;
  const size_t from = start + marker.size();
  const size_t end = text.find_first_of(";]", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

void ObjectTable::RecordDeath(const Object* object) {
  Obituary record;
  // A component goes by its scene object's name.
  const auto* component = dynamic_cast<const Component*>(object);
  record.name = component ? component->GetName() : object->GetName();
  // Inside ~Object the dynamic type is already Object; a Destroy() call
  // (the usual way) still sees the full type.
  record.typeName = Demangled(typeid(*object).name());
  record.instanceId = object->GetInstanceID();
  record.frame = Time::frameCount();
  const uint64_t key = HandleKey(object->Handle());
  if (_obituaries.insert_or_assign(key, std::move(record)).second) _obituaryOrder.push_back(key);
  while (_obituaryOrder.size() > kObituaryLimit) {
    _obituaries.erase(_obituaryOrder.front());
    _obituaryOrder.pop_front();
  }
}

const ObjectTable::Obituary* ObjectTable::FindObituary(ObjectHandle handle) const {
  auto found = _obituaries.find(HandleKey(handle));
  return found == _obituaries.end() ? nullptr : &found->second;
}

namespace detail {

void StopOnStaleDereference(const ObjectHandle& handle, const char* handleSignature) {
  const std::string handleType = HandleTypeFromSignature(handleSignature);
  const ObjectTable::Obituary* record = ObjectTable::Get().FindObituary(handle);
  if (record) {
    std::fprintf(stderr,
                 "Stale handle dereferenced: Ref<%s> points at object \"%s\" (type %s, instance %lld), "
                 "destroyed in frame %llu; this is frame %llu\n",
                 handleType.c_str(), record->name.c_str(), record->typeName.c_str(),
                 static_cast<long long>(record->instanceId), static_cast<unsigned long long>(record->frame),
                 static_cast<unsigned long long>(Time::frameCount()));
  } else {
    std::fprintf(stderr,
                 "Stale handle dereferenced: Ref<%s> (slot %u, generation %u) points at an object destroyed "
                 "long ago or never made; this is frame %llu\n",
                 handleType.c_str(), handle.index, handle.generation,
                 static_cast<unsigned long long>(Time::frameCount()));
  }
  std::fprintf(stderr, "%s\n", CaptureStackTrace(1).c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail
}  // namespace engine
#endif
