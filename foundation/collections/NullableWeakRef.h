#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

// A weak reference that reads as nothing when unset or when its target is
// gone. For engine objects it is an engine::Ref (a destroyed object reads as
// gone); for plain objects it is a std::weak_ptr.
template <typename T, bool = std::is_base_of_v<engine::Object, T>>
class NullableWeakRef;

template <typename T>
class NullableWeakRef<T, true> {
 public:
  NullableWeakRef() = default;
  T* _pTarget() const { return _ref.Get(); }
  void _pTarget(T* target) { _ref = engine::Ref<T>(target); }

 private:
  engine::Ref<T> _ref;
};

template <typename T>
class NullableWeakRef<T, false> {
 public:
  NullableWeakRef() = default;
  std::shared_ptr<T> _pTarget() const { return _ref.lock(); }
  void _pTarget(const std::shared_ptr<T>& target) { _ref = target; }

 private:
  std::weak_ptr<T> _ref;
};
