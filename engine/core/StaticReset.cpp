#include "engine/core/StaticReset.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

namespace {
std::vector<std::pair<std::string, std::function<void()>>>& Resets() {
  static std::vector<std::pair<std::string, std::function<void()>>> resets;
  return resets;
}
}  // namespace

void StaticReset::Register(std::string name, std::function<void()> reset) {
  Resets().emplace_back(std::move(name), std::move(reset));
}

void StaticReset::RunAll() {
  // Sorted by name so the order does not depend on static initialisation order.
  auto resets = Resets();
  std::stable_sort(resets.begin(), resets.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [name, reset] : resets) reset();
}

}  // namespace engine
