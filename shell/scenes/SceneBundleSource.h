#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class AssetBundle;
}

// Fetches scene bundle files for the scene loader. The loader lives in the
// application shell, while the download queue that fetches bundles belongs
// to the online services above it; the services register a source when
// they are loaded.
class ISceneBundleSource {
 public:
  using DOnBundle = std::function<void(std::shared_ptr<const engine::AssetBundle> bundle)>;

  virtual ~ISceneBundleSource() = default;
  // Fetches the bundle file at `filePath` (an absolute path); `onDone` gets
  // the bundle, or nullptr when it could not be fetched or read. It is
  // called exactly once, in this call or in a later frame.
  virtual void Fetch(const std::string& filePath, DOnBundle onDone) = 0;
  // Fetches the bundle at `url` (http or https), keeping the accepted bytes
  // as a cache file at `cachePath` (an absolute path) with its response
  // headers beside it; an in-date cache file is used instead of the
  // network. A download that is not a readable bundle holding the entry
  // `sceneEntry` as a readable scene is refused and never replaces the
  // cache file. `onDone` as
  // for Fetch.
  virtual void FetchRemote(const std::string& url, const std::string& cachePath, const std::string& sceneEntry,
                           DOnBundle onDone) = 0;

  // The process-wide source; nullptr when none is registered.
  static ISceneBundleSource* Registered();
  static void Register(std::shared_ptr<ISceneBundleSource> source);
};
