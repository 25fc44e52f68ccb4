#pragma once

#include <functional>
#include <string>

namespace engine {

// Every piece of static state (singletons, registries, static events)
// registers a reset here; the test fixture runs them all between tests.
class StaticReset {
 public:
  static void Register(std::string name, std::function<void()> reset);
  static void RunAll();
};

// Registers a reset from a namespace-scope object in a source file.
struct StaticResetRegistration {
  StaticResetRegistration(const char* name, std::function<void()> reset) {
    StaticReset::Register(name, std::move(reset));
  }
};

#define ENGINE_STATIC_RESET_CONCAT2(a, b) a##b
#define ENGINE_STATIC_RESET_CONCAT(a, b) ENGINE_STATIC_RESET_CONCAT2(a, b)
// ENGINE_STATIC_RESET("Name", [] { ... });
#define ENGINE_STATIC_RESET(name, ...)                                                         \
  static const ::engine::StaticResetRegistration ENGINE_STATIC_RESET_CONCAT(sStaticReset_, \
                                                                            __LINE__)(name, __VA_ARGS__)

}  // namespace engine
