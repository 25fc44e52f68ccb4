// The scene loader's bundle source: a bundle file is read by a local-only
// download on the global download queue.
#include "engine/content/AssetBundle.h"
#include "services/net/DownloadRequest.h"
#include "services/net/GlobalDownloadQueue.h"
#include "shell/scenes/SceneBundleSource.h"
#include "foundation/io/FileHelper.h"

namespace VeltoEngine {

namespace {

class QueuedSceneBundleSource : public ISceneBundleSource {
 public:
  void Fetch(const std::string& filePath, DOnBundle onDone) override {
    auto request = std::make_shared<DownloadRequest_LocalOnly>();
    request->requestName = filePath;
    request->requestUrl(FileHelper::AddLocalFileUrlScheme(filePath));
    request->SetLocalCopyPath(filePath);
    request->SetAssetType(DownloadRequest::EDownloadAssetType::ASSET_BUNDLE);
    auto done = std::make_shared<DOnBundle>(std::move(onDone));
    request->onSuccessCallBack.Add([done](DownloadRequest& r) {
      if (*done) std::exchange(*done, nullptr)(r._pAssetBundle());
    });
    request->onFailCallback.Add([done](DownloadRequest&) {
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
