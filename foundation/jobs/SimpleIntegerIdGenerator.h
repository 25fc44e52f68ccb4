#pragma once

namespace VeltoEngine {

// Hands out whole numbers 0, 1, 2, ... one at a time.
class SimpleIntegerIdGenerator {
 public:
  SimpleIntegerIdGenerator() = default;

  // The next id; after the largest int the sequence starts again at 0.
  int _pNew();
  void Reset() { _next = 0; }

 private:
  int _next = 0;
};

}  // namespace VeltoEngine
