#include "foundation/json/JsonNodeArena.h"

#include <algorithm>
#include <cstdlib>

namespace VeltoEngine {

namespace {
// Chunks start small for small documents and double up to this size, so
// that a large document needs few chunks and a small one wastes little.
constexpr size_t MIN_CHUNK_BYTES = 1024;
constexpr size_t MAX_CHUNK_BYTES = size_t{4} << 20;
constexpr size_t CACHE_LINE_BYTES = 64;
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

void JsonNodeArena::Free() noexcept { delete this; }

}  // namespace VeltoEngine
