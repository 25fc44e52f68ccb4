/*
 * Holds the one shared scene bundle source; registering another replaces it, and registering
 * nullptr leaves none.
 */
#include "shell/scenes/SceneBundleSource.h"

namespace {
std::shared_ptr<ISceneBundleSource>& Source() {
  static std::shared_ptr<ISceneBundleSource> source;
  return source;
}
}  // namespace

ISceneBundleSource* ISceneBundleSource::Registered() { return Source().get(); }

void ISceneBundleSource::Register(std::shared_ptr<ISceneBundleSource> source) { Source() = std::move(source); }
