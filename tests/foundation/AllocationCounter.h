#pragma once

#include <cstddef>

// Counts the heap allocations made through operator new on this thread
// while an instance lives (the test executable replaces operator new).
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  size_t Count() const;
};
