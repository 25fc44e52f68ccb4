/*
 * Puts one shared web request queue behind null-checked calls. OnInitialise makes the queue,
 * connects its events to this object's own and sets the limit; from then on the download, cancel
 * and pause calls pass straight through to it, and Update steps it. Until OnInitialise has run,
 * adding a download gives -1, while cancelling and pausing do nothing.
 */
#include "services/net/GlobalDownloadQueue.h"

#include "engine/core/GameObject.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(GlobalDownloadQueue) { t.Field("_maxConcurrentDownloads", &GlobalDownloadQueue::_maxConcurrentDownloads); }

void GlobalDownloadQueue::OnInitialise() {
  _downloadQueue = std::make_unique<WebRequestQueue>("GlobalDownloadQueue");
  // The handlers capture this object, which owns the queue through _downloadQueue, so they go when
  // the queue goes.
  _downloadQueue->_pOnRequestSent.Add([this](int id) { _pOnDownloadStarted.Raise(id); });
  _downloadQueue->_pOnResponseReceived.Add([this](int id) { _pOnDownloadEnded.Raise(id); });
  _downloadQueue->_pOnAllResponsesReceived.Add([this] { _pOnAllDownloadsEnded.Raise(); });
  _downloadQueue->SetMaxConcurrentDownloads(_maxConcurrentDownloads);
}

bool GlobalDownloadQueue::OnResolveSingletonConflict(GlobalDownloadQueue* newInstance) {
  _maxConcurrentDownloads = newInstance->_maxConcurrentDownloads;
  // Destroys the newcomer's whole game object, not just its component.
  engine::Destroy(newInstance->gameObject());
  return true;
}

int GlobalDownloadQueue::Download(std::shared_ptr<IWebRequest> request, GroupId groupId) {
  return _downloadQueue ? _downloadQueue->SendRequest(std::move(request), std::move(groupId)) : -1;
}

int GlobalDownloadQueue::DownloadNext(std::shared_ptr<IWebRequest> request, GroupId groupId) {
  return _downloadQueue ? _downloadQueue->SendRequestNext(std::move(request), std::move(groupId)) : -1;
}

int GlobalDownloadQueue::DownloadNow(std::shared_ptr<IWebRequest> request, GroupId groupId) {
  return _downloadQueue ? _downloadQueue->SendRequestNow(std::move(request), std::move(groupId)) : -1;
}

void GlobalDownloadQueue::CancelDownload(int downloadId) {
  if (_downloadQueue) _downloadQueue->CancelRequest(downloadId);
}

void GlobalDownloadQueue::CancelDownloads(const GroupId& groupId) {
  if (_downloadQueue) _downloadQueue->CancelRequests(groupId);
}

void GlobalDownloadQueue::PauseDownloads(bool wantPaused, BooleanStateRequests::Source requester) {
  if (_downloadQueue) _downloadQueue->PauseRequests(wantPaused, requester);
}

bool GlobalDownloadQueue::IsAllDownloadsEnded(const GroupId& groupId) const {
  // With no queue nothing can be pending, so the answer is true and code that waits for it does
  // not hang.
  return _downloadQueue ? _downloadQueue->IsAllResponsesReceived(groupId) : true;
}

void GlobalDownloadQueue::Update() {
  if (_downloadQueue) _downloadQueue->Update();
}

}  // namespace VeltoEngine
