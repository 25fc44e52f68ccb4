#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "engine/core/Event.h"
#include "foundation/jobs/ActionQueue.h"
#include "services/net/IWebRequest.h"
#include "shell/requests/BooleanStateRequests.h"

namespace VeltoEngine {

// Starts web requests in order, at most a set number at a time, and can be
// paused by any number of independent requesters. Tells listeners when each
// request is sent and answered and when none is left. The queue shares
// ownership of each request until the request ends, so a creator may drop
// its own handle.
class WebRequestQueue {
 public:
  static constexpr const char* LOG_TAG = "[WebRequestQueue] ";
  using GroupId = ActionQueue::GroupId;

  explicit WebRequestQueue(std::string name);
  WebRequestQueue(const WebRequestQueue&) = delete;
  WebRequestQueue& operator=(const WebRequestQueue&) = delete;

  // Negative: no limit. Applies from the next start.
  void SetMaxConcurrentDownloads(int maxConcurrent) { _maxConcurrent = maxConcurrent; }
  int _pMaxConcurrent() const { return _maxConcurrent; }

  int SendRequest(std::shared_ptr<IWebRequest> request, GroupId groupId = {});
  int SendRequestNext(std::shared_ptr<IWebRequest> request, GroupId groupId = {});
  // Starts within the call, whatever the pause state and the limit.
  int SendRequestNow(std::shared_ptr<IWebRequest> request, GroupId groupId = {});
  int AddRequest(std::shared_ptr<IWebRequest> request, ActionQueue::EActionStart start, GroupId groupId = {});

  // A cancelled request that is running goes on to its own end; its result
  // is ignored.
  void CancelRequest(int downloadId);
  // Without a group: forgets every request at once and raises no event.
  void CancelRequests(const GroupId& groupId);
  bool IsAllResponsesReceived(const GroupId& groupId = {}) const;

  // Starts waiting requests in order while the limit allows, unless paused.
  void Update();
  void PauseRequests(bool wantPaused, BooleanStateRequests::Source requester);
  bool _pIsPaused() const { return _isPaused; }

  engine::Event<int> _pOnRequestSent;
  engine::Event<int> _pOnResponseReceived;
  engine::Event<> _pOnAllResponsesReceived;

 private:
  bool CanStartNextRequest() const;
  // Lets go of a request at the next update, never inside its own call.
  void Release(int id);
  void ReleaseUnstarted();

  ActionQueue _actionQueue;
  int _maxConcurrent = 1;
  bool _isPaused = false;
  BooleanStateRequests _isPausedRequests;
  // Every request from its queueing to its end (or cancel before start).
  std::map<int, std::shared_ptr<IWebRequest>> _held;
  std::set<int> _sent;
  std::vector<std::shared_ptr<IWebRequest>> _released;
  // Results that arrive after the queue is gone are dropped.
  std::shared_ptr<ActionQueue*> _self = std::make_shared<ActionQueue*>(&_actionQueue);
};

}  // namespace VeltoEngine
