#include "foundation/json/JsonNodeArena.h"

#include <algorithm>
#include <cstdlib>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>  // __libc_single_threaded
#endif

namespace VeltoEngine {

namespace {
// Chunks start small for small documents and double up to this size, so
// that a large document needs few chunks and a small one wastes little.
constexpr size_t MIN_CHUNK_BYTES = 1024;
constexpr size_t MAX_CHUNK_BYTES = size_t{4} << 20;
constexpr size_t CACHE_LINE_BYTES = 64;

// True while the process has never had a second thread (the C library says so
// once it can; then no other thread can release a node at the same time).
bool SingleThreaded() {
#if __has_include(<sys/single_threaded.h>)
  return __libc_single_threaded != 0;
#else
  return false;
#endif
}
}  // namespace

JsonNodeArena* JsonNodeArena::Create(size_t expectedBytes) {
  return new JsonNodeArena(std::clamp(expectedBytes, MIN_CHUNK_BYTES, MAX_CHUNK_BYTES));
}

JsonNodeArena::~JsonNodeArena() {
  while (_chunks) {
    Chunk* next = _chunks->next;
    std::free(_chunks);
    _chunks = next;
  }
}

char* JsonNodeArena::AllocateInNewChunk(size_t size, size_t alignment) {
  const size_t bytes = std::max(_nextChunkBytes, sizeof(Chunk) + size + std::max(alignment, CACHE_LINE_BYTES));
  void* memory = std::malloc(bytes);
  if (!memory) throw std::bad_alloc();
  auto* chunk = static_cast<Chunk*>(memory);
  chunk->next = _chunks;
  chunk->size = bytes;
  _chunks = chunk;
  _end = static_cast<char*>(memory) + bytes;
  _nextChunkBytes = std::min(_nextChunkBytes * 2, MAX_CHUNK_BYTES);
  // Nodes fill a chunk from a cache-line boundary: a node with its control
  // block is one line, so that each node is read and written as one.
  const size_t start = std::max(alignment, CACHE_LINE_BYTES);
  const auto first = reinterpret_cast<uintptr_t>(chunk + 1);
  return reinterpret_cast<char*>((first + start - 1) & ~(start - 1));
}

void JsonNodeArena::Release() noexcept {
  // As a shared pointer's own count does, a process with a single thread
  // skips the atomic instruction: no other thread can release at once.
  if (SingleThreaded()) {
    const size_t live = _live.load(std::memory_order_relaxed) - 1;
    _live.store(live, std::memory_order_relaxed);
    if (live == 0) delete this;
    return;
  }
  // The last release sees every write made through the other nodes.
  if (_live.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace VeltoEngine
