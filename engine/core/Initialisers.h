#pragma once

#include <functional>
#include <string>

namespace engine {

// When a load-time initialiser runs, all before the first scene loads
// except AfterSceneLoad.
enum class InitPhase { SubsystemRegistration = 0, AfterAssembliesLoaded = 1, BeforeSceneLoad = 2, AfterSceneLoad = 3 };

// Load-time initialisers: registered functions the application runs in a
// fixed order (phase, then order, then name) around the first scene load.
class Initialisers {
 public:
  static void Register(InitPhase phase, std::string name, std::function<void()> run, int order = 0);
  // Runs the initialisers of one phase that have not run yet.
  static void RunPhase(InitPhase phase);
  static std::vector<std::string> Names(InitPhase phase);
  // Lets every initialiser run again (tests).
  static void ResetRunState();
};

struct InitialiserRegistration {
  InitialiserRegistration(InitPhase phase, const char* name, std::function<void()> run, int order = 0) {
    Initialisers::Register(phase, name, std::move(run), order);
  }
};

#define ENGINE_INIT_CONCAT2(a, b) a##b
#define ENGINE_INIT_CONCAT(a, b) ENGINE_INIT_CONCAT2(a, b)
// ENGINE_LOAD_INITIALISER(InitPhase::BeforeSceneLoad, "Name", &Function);
#define ENGINE_LOAD_INITIALISER(phase, name, ...) \
  static const ::engine::InitialiserRegistration ENGINE_INIT_CONCAT(sInitialiser_, __LINE__)(phase, name, __VA_ARGS__)

}  // namespace engine
