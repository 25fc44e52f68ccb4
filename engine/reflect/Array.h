#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

// A fixed-length array: its length is chosen when it is made and does not
// grow or shrink element by element. Reflective code tells it apart from a
// growable list (std::vector) and converts between the two.
template <typename T>
class Array {
 public:
  using value_type = T;

  Array() = default;
  explicit Array(size_t length) : _items(length) {}
  Array(std::initializer_list<T> items) : _items(items) {}

  size_t size() const { return _items.size(); }
  bool empty() const { return _items.empty(); }
  T& operator[](size_t index) { return _items[index]; }
  const T& operator[](size_t index) const { return _items[index]; }
  T* data() { return _items.data(); }
  const T* data() const { return _items.data(); }
  auto begin() { return _items.begin(); }
  auto end() { return _items.end(); }
  auto begin() const { return _items.begin(); }
  auto end() const { return _items.end(); }

  // Replaces the array by a new one of `length` elements that starts with
  // the old elements (the rest default). This is "make a new array", used by
  // loaders and conversions, not a growth operation.
  void Reallocate(size_t length) { _items.resize(length); }

  bool operator==(const Array& other) const
    requires std::equality_comparable<T>
  {
    return _items == other._items;
  }

 private:
  std::vector<T> _items;
};

}  // namespace engine
