/*
 * Replaces the global operator new and delete for the whole program, sending every plain form
 * through malloc and free. The new forms share Allocate, which adds to a per-thread count while an
 * AllocationCounter on that thread has counting switched on.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool tCounting = false;
thread_local size_t tCount = 0;

void* Allocate(std::size_t size) {
  if (tCounting) ++tCount;
  // malloc(0) may return null, which operator new would take for a failure, so an empty request
  // asks for one byte.
  return std::malloc(size ? size : 1);
}
}  // namespace

// The count belongs to the thread, not to the instance: a second counter on the same thread would
// set it to 0, and the first one destroyed ends counting for both.
AllocationCounter::AllocationCounter() {
  tCount = 0;
  tCounting = true;
}
AllocationCounter::~AllocationCounter() { tCounting = false; }
size_t AllocationCounter::Count() const { return tCount; }

// The plain forms are replaced as a set (new and delete over malloc and
// free); the aligned forms keep the library's own pair.
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
