#pragma once

// Storage for the nodes of one parsed JSON document. A parse makes one node
// per value, and a heap allocation per node was about half the parse's cost, so
// the reader's tree takes its nodes (each with its shared pointer's control
// block, through std::allocate_shared) from large chunks carved in order.
//
// Every node keeps its own reference count, exactly as a node made by
// JsonData::New: sharing, identity and lifetimes are unchanged. The arena
// counts the allocations still alive (plus one hold for its builder) and
// frees all its chunks when the last one is released, from whichever thread
// that happens on. The price: the chunks stay until every node of the
// document is gone, so a small subtree kept after its document holds the
// document's node memory.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace VeltoEngine {

class JsonNodeArena {
 public:
  // A new arena whose first chunk is sized for `expectedBytes` of nodes; the
  // caller holds one reference and gives it back with Release().
  static JsonNodeArena* Create(size_t expectedBytes);

  JsonNodeArena(const JsonNodeArena&) = delete;
  JsonNodeArena& operator=(const JsonNodeArena&) = delete;

  // Only the builder allocates, on its own thread, while it holds the arena.
  void* Allocate(size_t size, size_t alignment) {
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(_cursor) + alignment - 1) & ~(alignment - 1);
    char* at = reinterpret_cast<char*>(aligned);
    if (!_cursor || aligned + size > reinterpret_cast<uintptr_t>(_end)) [[unlikely]]
      at = AllocateInNewChunk(size, alignment);
    _cursor = at + size;
    // The builder's hold keeps the count above zero, so no ordering is needed.
    _live.fetch_add(1, std::memory_order_relaxed);
    return at;
  }
  // Gives back one allocation or the builder's hold; the last one frees the arena.
  void Release() noexcept {
    // The last release sees every write made through the other nodes.
    if (_live.fetch_sub(1, std::memory_order_acq_rel) == 1) Free();
  }

 private:
  struct Chunk {
    Chunk* next;
    size_t size;
  };

  explicit JsonNodeArena(size_t firstChunkBytes) : _nextChunkBytes(firstChunkBytes) {}
  ~JsonNodeArena();
  void Free() noexcept;
  // Starts a chunk that holds at least `size` bytes at `alignment`; the place for them.
  char* AllocateInNewChunk(size_t size, size_t alignment);

  std::atomic<size_t> _live{1};
  Chunk* _chunks = nullptr;
  char* _cursor = nullptr;
  char* _end = nullptr;
  size_t _nextChunkBytes;
};

// The allocator that std::allocate_shared is given: each allocation counts
// as one live reference on the arena.
template <typename T>
class JsonArenaAllocator {
 public:
  using value_type = T;

  explicit JsonArenaAllocator(JsonNodeArena* arena) noexcept : _arena(arena) {}
  template <typename U>
  JsonArenaAllocator(const JsonArenaAllocator<U>& other) noexcept : _arena(other.Arena()) {}

  T* allocate(size_t count) { return static_cast<T*>(_arena->Allocate(count * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) noexcept { _arena->Release(); }

  JsonNodeArena* Arena() const noexcept { return _arena; }
  template <typename U>
  bool operator==(const JsonArenaAllocator<U>& other) const noexcept {
    return _arena == other.Arena();
  }

 private:
  JsonNodeArena* _arena;
};

}  // namespace VeltoEngine
