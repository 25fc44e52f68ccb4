/*
 * Runs web requests as actions of an ActionQueue and owns each request while it is pending.
 * AddRequest registers an action that sends the request and a result action that ends it; Update
 * starts waiting actions while the limit allows. A request that has ended, or was cancelled before
 * its start, moves from _held to _released and is let go at the next Update.
 */
#include "services/net/WebRequestQueue.h"

namespace VeltoEngine {

WebRequestQueue::WebRequestQueue(std::string name)
    : _actionQueue(std::move(name)),
      _isPausedRequests([this](bool value) { _isPaused = value; }, [this] { return _isPaused; }, false) {
  _actionQueue._pOnActionStarted().Add([this](int id) {
    // Marked before listeners hear of it, so a cancel made by a listener finds the request as sent
    // and keeps it held.
    _sent.insert(id);
    _pOnRequestSent.Raise(id);
  });
  _actionQueue._pOnActionEnded().Add([this](int id) { _pOnResponseReceived.Raise(id); });
  _actionQueue._pOnAllActionsEnded().Add([this] { _pOnAllResponsesReceived.Raise(); });
}

int WebRequestQueue::SendRequest(std::shared_ptr<IWebRequest> request, GroupId groupId) {
  return AddRequest(std::move(request), ActionQueue::EActionStart::LAST, std::move(groupId));
}

int WebRequestQueue::SendRequestNext(std::shared_ptr<IWebRequest> request, GroupId groupId) {
  return AddRequest(std::move(request), ActionQueue::EActionStart::NEXT, std::move(groupId));
}

int WebRequestQueue::SendRequestNow(std::shared_ptr<IWebRequest> request, GroupId groupId) {
  return AddRequest(std::move(request), ActionQueue::EActionStart::NOW, std::move(groupId));
}

int WebRequestQueue::AddRequest(std::shared_ptr<IWebRequest> request, ActionQueue::EActionStart start,
                                GroupId groupId) {
  if (!request) return -1;
  const std::string name = request->ToString();
  // The queue holds the request until it ends; the action and the result
  // action hold no strong reference, so nothing keeps a request alive in a
  // cycle through its own callbacks.
  std::weak_ptr<IWebRequest> weak = request;
  auto send = [weak] {
    if (const std::shared_ptr<IWebRequest> live = weak.lock()) live->Send();
  };
  auto onAdded = [this, request](int id) {
    _held[id] = request;
    // A result may come after this object is gone. _self dies with it, so a failed lock means that
    // the captured this must not be touched.
    std::weak_ptr<ActionQueue*> queue = _self;
    request->AddOnResult([this, queue, id] {
      const std::shared_ptr<ActionQueue*> live = queue.lock();
      if (!live) return;
      // Comes first, as OnActionComplete can raise events whose handlers call back into this
      // queue.
      Release(id);
      (*live)->OnActionComplete(id);
    });
  };
  return _actionQueue.AddAction(send, onAdded, true, name, std::move(groupId), start);
}

void WebRequestQueue::Release(int id) {
  const auto it = _held.find(id);
  if (it == _held.end()) return;
  _released.push_back(std::move(it->second));
  _held.erase(it);
  _sent.erase(id);
}

void WebRequestQueue::ReleaseUnstarted() {
  // Collected first, because Release erases from the map being walked.
  std::vector<int> unstarted;
  for (const auto& [id, request] : _held)
    if (!_sent.contains(id) && _actionQueue.GetActionState(id) != ActionQueue::EActionState::WAITING)
      unstarted.push_back(id);
  for (const int id : unstarted) Release(id);
}

void WebRequestQueue::CancelRequest(int downloadId) {
  _actionQueue.CancelAction(downloadId);
  ReleaseUnstarted();
}

void WebRequestQueue::CancelRequests(const GroupId& groupId) {
  // Running requests stay held: they go on to their own end.
  if (groupId.IsEmpty()) {
    _actionQueue.Reset();
    ReleaseUnstarted();
  } else {
    _actionQueue.CancelActions(groupId);
    ReleaseUnstarted();
  }
}

bool WebRequestQueue::IsAllResponsesReceived(const GroupId& groupId) const {
  if (groupId.IsEmpty()) return _actionQueue._pIsAllActionsEnded();
  return _actionQueue.IsAllActionsEnded(groupId);
}

bool WebRequestQueue::CanStartNextRequest() const {
  // With a limit of 2, one active request lets another start and two do not; a limit of 0 lets
  // none start here.
  return _maxConcurrent < 0 || _actionQueue._pActiveCount() < _maxConcurrent;
}

void WebRequestQueue::Update() {
  // Runs before the pause check, so finished requests are let go even while paused.
  _released.clear();
  if (_isPaused) return;
  _actionQueue.DoActions([this] { return CanStartNextRequest(); });
}

void WebRequestQueue::PauseRequests(bool wantPaused, BooleanStateRequests::Source requester) {
  _isPausedRequests.RequestState(wantPaused, requester, 0, true);
}

}  // namespace VeltoEngine
