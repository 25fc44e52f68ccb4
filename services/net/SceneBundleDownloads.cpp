// The scene loader's bundle source: a bundle file is read by a local-only
// download on the global download queue, and a bundle from a server by a
// download that keeps its cache file at the loader's bundle path.
#include <filesystem>

#include "engine/content/AssetBundle.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "services/net/DownloadRequest.h"
#include "services/net/GlobalDownloadQueue.h"
#include "shell/scenes/SceneBundleSource.h"
#include "foundation/io/FileHelper.h"

namespace VeltoEngine {

namespace {

// A bundle download accepted only when the bundle holds a readable copy
// of the scene it is fetched for. The download stores its cache files only after that check
// (a plain download stores them before post-processing), so that a bundle
// for another scene never replaces a good cached one.
class SceneBundleDownload : public DownloadRequest {
 public:
  explicit SceneBundleDownload(std::string sceneEntry) : _sceneEntry(std::move(sceneEntry)) {
    doCacheDownload = false;
    doCacheHeaderInfo = false;
  }
  std::string ToString() const override { return "SceneBundleDownload"; }

 protected:
  void postProcessResponse() override {
    const std::shared_ptr<const engine::AssetBundle> bundle = _pAssetBundle();
    if (!bundle || !bundle->Find(_sceneEntry)) {
      engine::Log::Error("[DownloadRequest] The bundle [" + requestName + "] holds no " + _sceneEntry);
      FailedExternalVarification();
      return;
    }
    if (!engine::Content::IsReadableScene(*bundle->Find(_sceneEntry), _sceneEntry)) {
      engine::Log::Error("[DownloadRequest] The bundle [" + requestName + "] holds a scene that cannot be read");
      FailedExternalVarification();
      return;
    }
    if (_pDownloadLocation() == DownloadLocation::REMOTE) StoreCacheFiles();
    onPostProcessComplete();
  }

 private:
  // A failed write is logged; the bundle in memory still serves this load.
  void StoreCacheFiles() {
    const std::string folder = std::filesystem::path(localFilePath()).parent_path().string();
    if (!DownloadCacheFiles::EnsureFolder(folder)) return;
    std::string error;
    if (!DownloadCacheFiles::WriteFileReplacing(localFilePath(), _pResponseBytes(), error)) {
      engine::Log::Error("Failed to write download [" + requestName + "] to file! Error [" + error + "]");
      return;
    }
    if (!DownloadCacheFiles::WriteFileReplacing(persistantHeaderInfoFilePath(),
                                                DownloadCacheFiles::BuildHeaderFileText(_pResponseHeaders()), error))
      engine::Log::Error("Failed to write header info to file! Error [" + error + "]");
  }

 private:
  std::string _sceneEntry;
};

class QueuedSceneBundleSource : public ISceneBundleSource {
 public:
  void Fetch(const std::string& filePath, DOnBundle onDone) override {
    auto request = std::make_shared<DownloadRequest_LocalOnly>();
    request->requestName = filePath;
    request->requestUrl(FileHelper::AddLocalFileUrlScheme(filePath));
    request->SetLocalCopyPath(filePath);
    Queue(std::move(request), std::move(onDone));
  }

  void FetchRemote(const std::string& url, const std::string& cachePath, const std::string& sceneEntry,
                   DOnBundle onDone) override {
    // The full policy: an in-date cache file, else the network, whose
    // accepted answer replaces the cache file.
    auto request = std::make_shared<SceneBundleDownload>(sceneEntry);
    request->requestName = url;
    request->requestUrl(url);
    request->SetLocalCopyPath(cachePath);
    Queue(std::move(request), std::move(onDone));
  }

 private:
  static void Queue(std::shared_ptr<DownloadRequest> request, DOnBundle onDone) {
    request->SetAssetType(DownloadRequest::EDownloadAssetType::ASSET_BUNDLE);
    auto done = std::make_shared<DOnBundle>(std::move(onDone));
    request->onSuccessCallBack.Add([done](DownloadRequest& r) {
      if (*done) std::exchange(*done, nullptr)(r._pAssetBundle());
    });
    request->onFailCallback.Add([done](DownloadRequest& r) {
      engine::Log::Error("[DownloadRequest] The bundle [" + r.requestName + "] could not be fetched: " +
                         r._pErrorString().value_or(DownloadStatusName(r._pCurrentStatus())));
      if (*done) std::exchange(*done, nullptr)(nullptr);
    });
    GlobalDownloadQueue* queue = GlobalDownloadQueue::_pInstance();
    if (!queue || queue->Download(request) < 0) {
      if (*done) std::exchange(*done, nullptr)(nullptr);
    }
  }
};

const bool kRegistered = [] {
  ISceneBundleSource::Register(std::make_shared<QueuedSceneBundleSource>());
  return true;
}();

}  // namespace

}  // namespace VeltoEngine
