#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Debug and sanitizer builds stop on a dereferenced stale handle with the
// object's name, type and the frame it died in; release builds keep the
// plain lookup (a dead handle reads as null) at no extra cost.
#if !defined(NDEBUG) || defined(WAREHOUSE_SANITIZE)
#define WAREHOUSE_CHECKED_HANDLES 1
#else
#define WAREHOUSE_CHECKED_HANDLES 0
#endif

namespace engine {

class Object;
struct TypeInfo;
struct ObjectHandle;

namespace detail {
// Something held for an engine object or a scoped subscription, given up
// when its holder ends: an owner-bound event handler, a service slot.
class OwnedLink {
 public:
  virtual ~OwnedLink() = default;
  // Destroys what is held (its captures with it) and unhooks it from where
  // it is stored. Safe to call more than once.
  virtual void Drop() = 0;
};

// Prints what the handle pointed at and where it died, then aborts.
// `handleSignature` is HandleSignature<T>(), naming the handle's type.
[[noreturn]] void StopOnStaleDereference(const ObjectHandle& handle, const char* handleSignature);

// The compiler's signature of this function names T; unlike typeid it needs
// no complete type, so any Ref<T> can report its type.
template <typename T>
const char* HandleSignature() {
  return __PRETTY_FUNCTION__;
}
}  // namespace detail

// A weak, untyped handle to an engine object: its table slot and the
// generation of that slot. It reads as dead once the object is destroyed.
struct ObjectHandle {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;

  static ObjectHandle Of(const Object* object);
  bool IsSet() const { return index != 0; }
  bool IsAlive() const;
  Object* Get() const;
  bool operator==(const ObjectHandle&) const = default;
};

// Base of everything the engine owns: scene objects, components and assets.
// The engine's object table owns every instance; code keeps Ref<T> handles.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the life of the process; never reused.
  int64_t GetInstanceID() const { return _instanceId; }
  ObjectHandle Handle() const { return _handle; }

  const std::string& GetName() const { return _name; }
  virtual void SetName(std::string name) { _name = std::move(name); }

  // False from the moment the object is destroyed, even before its memory goes.
  bool IsAlive() const { return _alive; }

  // The registered type of this object (set by the type registry macros).
  virtual const TypeInfo* GetTypeInfo() const { return nullptr; }

  // Adds the assets this object uses through members the type registry
  // does not list (registered reference fields are found without it), so
  // that unloading unused assets keeps them.
  virtual void CollectAssetReferences(std::vector<ObjectHandle>& out) const { (void)out; }

  // Ties `link` to this object's life: it is dropped when the object is
  // destroyed (as it leaves the object table, after its OnDestroy), so
  // nothing bound to a dead object keeps its captures. The object holds the
  // link weakly; the link's holder owns it.
  void BindToLife(std::weak_ptr<detail::OwnedLink> link) const;

 private:
  // First, next to the vtable pointer: the update passes read both for
  // every behaviour, and so they share a cache line.
  bool _alive = true;

 protected:
  std::string _name;

 private:
  friend class ObjectTable;
  // Drops every link bound to this object's life (destruction does this).
  void DropLifeBound() const;

  mutable std::vector<std::weak_ptr<detail::OwnedLink>> _lifeBound;
  int64_t _instanceId = 0;
  ObjectHandle _handle;
};

// Presence test that treats a destroyed engine object like an absent one.
inline bool IsPresent(const Object* object) { return object != nullptr && object->IsAlive(); }

// A typed weak reference to an engine object.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* object) : _handle(ObjectHandle::Of(object)) {}  // NOLINT(google-explicit-constructor)
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : _handle(other.Handle()) {}

  // The object, or nullptr once destroyed.
  T* Get() const {
    Object* o = _handle.Get();
    return o ? static_cast<T*>(o) : nullptr;
  }
  // Dereferencing a handle to a destroyed object is a fault; in checked
  // builds it stops with a message instead of handing out null.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return _handle.IsAlive(); }

  ObjectHandle Handle() const { return _handle; }
  void Reset() { _handle = {}; }

  bool operator==(const Ref& other) const { return _handle == other._handle; }
  bool operator==(std::nullptr_t) const { return !_handle.IsAlive(); }
  bool operator==(const T* other) const { return Get() == other; }

  // A checked down-cast: empty when the object is not a U.
  template <typename U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

 private:
  T* Checked() const {
    T* object = Get();
#if WAREHOUSE_CHECKED_HANDLES
    if (object == nullptr && _handle.IsSet()) detail::StopOnStaleDereference(_handle, detail::HandleSignature<T>());
#endif
    return object;
  }

  ObjectHandle _handle;
};

// Owns every engine object. Destroyed objects leave the table at once (their
// handles read dead) and their memory is freed at a safe point, so an object
// may destroy itself from inside its own callbacks.
class ObjectTable {
 public:
  static ObjectTable& Get();

  template <typename T, typename... A>
  static T* Create(A&&... args) {
    auto object = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = object.get();
    Get().Adopt(std::move(object));
    return raw;
  }

  // Takes ownership of an object created elsewhere.
  void Adopt(std::unique_ptr<Object> object);
  // Marks the object dead at once and queues its memory for release.
  void Release(Object* object);
  // Frees what Release queued. Call only where no object callback is on the stack.
  void CollectGarbage();
  // Destroys every owned object (test teardown and process exit).
  void Clear();

  Object* Lookup(ObjectHandle handle) const {
    if (handle.index == 0 || handle.index >= _slots.size()) return nullptr;
    const Slot& slot = _slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }
  size_t LiveCount() const { return _liveCount; }
  // Calls fn(Object*) for every live object, in table order. fn must not
  // create objects (it may destroy them: a destroyed slot is skipped).
  template <typename F>
  void ForEachLive(F&& fn) const {
    for (size_t i = 1; i < _slots.size(); ++i)
      if (Object* o = _slots[i].object) fn(o);
  }
  size_t PendingGarbage() const { return _garbage.size(); }

#if WAREHOUSE_CHECKED_HANDLES
  // What a destroyed object was, kept so that a stale handle can say so.
  struct Obituary {
    std::string name;
    std::string typeName;
    int64_t instanceId = 0;
    uint64_t frame = 0;
  };
  // The record of the object the handle pointed at, or null when it is not
  // known (the handle never pointed at an object, or its record is too old).
  const Obituary* FindObituary(ObjectHandle handle) const;
#endif

 private:
  friend class Object;
  struct Slot {
    Object* object = nullptr;
    std::unique_ptr<Object> owned;
    uint32_t generation = 1;
  };

  ObjectHandle Register(Object* object);
  void Unregister(Object* object);

  std::vector<Slot> _slots = std::vector<Slot>(1);  // slot 0 stays empty
  std::vector<uint32_t> _freeSlots;
  std::vector<std::unique_ptr<Object>> _garbage;
  size_t _liveCount = 0;
  int64_t _nextInstanceId = 1;
#if WAREHOUSE_CHECKED_HANDLES
  void RecordDeath(const Object* object);
  // The most recent deaths by handle, oldest dropped first past a bound.
  std::unordered_map<uint64_t, Obituary> _obituaries;
  std::deque<uint64_t> _obituaryOrder;
#endif
};

inline Object* ObjectHandle::Get() const { return ObjectTable::Get().Lookup(*this); }
inline bool ObjectHandle::IsAlive() const { return Get() != nullptr; }

}  // namespace engine
