/*
 * Collects named start-up functions in one sorted list and runs them phase by phase, at most once
 * until the run state is reset.
 */
#include "engine/core/Initialisers.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace engine {

namespace {
struct Entry {
  InitPhase phase;
  int order;
  std::string name;
  std::function<void()> run;
  bool done = false;
};
// A function-local static is built on first use, so registrations from static objects in other
// source files work in whatever order those are initialised.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

void Initialisers::Register(InitPhase phase, std::string name, std::function<void()> run, int order) {
  auto& entries = Entries();
  entries.push_back({phase, order, std::move(name), std::move(run)});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.phase, a.order, a.name) < std::tie(b.phase, b.order, b.name);
  });
}

void Initialisers::RunPhase(InitPhase phase) {
  auto& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].phase != phase || entries[i].done) continue;
    // Marked before the call, so a nested RunPhase from inside the initialiser does not run it
    // again.
    entries[i].done = true;
    auto run = entries[i].run;  // copy: an initialiser may register another
    if (run) run();
  }
}

std::vector<std::string> Initialisers::Names(InitPhase phase) {
  std::vector<std::string> out;
  for (auto& e : Entries())
    if (e.phase == phase) out.push_back(e.name);
  return out;
}

void Initialisers::ResetRunState() {
  for (auto& e : Entries()) e.done = false;
}

}  // namespace engine
