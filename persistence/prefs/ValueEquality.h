#pragma once

#include <cmath>
#include <type_traits>

namespace VeltoEngine {

// The value equality that cached persisted values use to drop unchanged
// writes: floating-point values by value with two not-a-number values
// counting as equal (so -0 equals 0), everything else by its own ==.
template <typename T>
struct ValueEquality {
  static bool Equals(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
      return a == b || (std::isnan(a) && std::isnan(b));
    } else {
      return a == b;
    }
  }
};

}  // namespace VeltoEngine
