#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "foundation/singletons/VeltoMonoSingleton.h"
#include "services/net/DownloadRequest.h"
#include "services/net/WebRequestQueue.h"

namespace VeltoEngine {

// The one process-wide queue for downloads: a scene singleton kept across
// scene loads that owns a web request queue named "GlobalDownloadQueue",
// steps it once per frame and forwards its events.
class GlobalDownloadQueue : public VeltoMonoSingleton<GlobalDownloadQueue> {
  ENGINE_TYPE(GlobalDownloadQueue, VeltoMonoSingleton<GlobalDownloadQueue>)

 public:
  static constexpr const char* LOG_TAG = "[GlobalDownloadQueue] ";
  using GroupId = WebRequestQueue::GroupId;

  // The id of the queued download; -1 when the queue is not made yet.
  int Download(std::shared_ptr<IWebRequest> request, GroupId groupId = {});
  int DownloadNext(std::shared_ptr<IWebRequest> request, GroupId groupId = {});
  int DownloadNow(std::shared_ptr<IWebRequest> request, GroupId groupId = {});
  void CancelDownload(int downloadId);
  void CancelDownloads(const GroupId& groupId);
  void PauseDownloads(bool wantPaused, BooleanStateRequests::Source requester);
  bool IsAllDownloadsEnded(const GroupId& groupId = {}) const;

  void Update() override;

  engine::Event<int> _pOnDownloadStarted;
  engine::Event<int> _pOnDownloadEnded;
  engine::Event<> _pOnAllDownloadsEnded;

  // Set in the editor; the limit the queue is made with.
  int _maxConcurrentDownloads = 1;
  WebRequestQueue* _pDownloadQueue() const { return _downloadQueue.get(); }

 protected:
  void OnInitialise() override;
  bool OnResolveSingletonConflict(GlobalDownloadQueue* newInstance) override;

 private:
  std::unique_ptr<WebRequestQueue> _downloadQueue;
};

}  // namespace VeltoEngine
