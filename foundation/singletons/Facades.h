#pragma once

#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/StaticReset.h"
#include "foundation/singletons/TypeNames.h"

// A per-type static slot in which one object registers itself as the facade
// of its type. An engine object is held by a weak reference, so a facade
// that was destroyed reads as absent instead of dangling; any other object
// is held by plain pointer and outlives its registration.
template <typename T>
class Facades {
 public:
  Facades() = default;

  // Warns when an instance replaces one already held (the same object
  // registering twice included); registering nothing clears the slot.
  static void Register(T* instance) {
    if (instance && Instance())
      engine::Log::Warning("Overwritten pre-existing singleton reference for " +
                           VeltoEngine::detail::TypeFullName<T>());
    Slot() = instance;
  }

  // The registered instance, or nullptr.
  static T* Instance() {
    if constexpr (std::is_base_of_v<engine::Object, T>) return Slot().Get();
    else return Slot();
  }

 private:
  using Holder = std::conditional_t<std::is_base_of_v<engine::Object, T>, engine::Ref<T>, T*>;
  static Holder& Slot() {
    static Holder slot{};
    static const bool resetRegistered =
        (engine::StaticReset::Register(VeltoEngine::detail::GenericBaseRegistryName<Facades, T>("Facades"),
                                       [] { slot = Holder{}; }),
         true);
    (void)resetRegistered;
    return slot;
  }
};
