#include "foundation/jobs/ActionQueue.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace VeltoEngine {

const char* ActionQueue::EActionStateName(EActionState state) {
  switch (state) {
    case EActionState::NULL_: return "NULL";
    case EActionState::WAITING: return "WAITING";
    case EActionState::ACTIVE: return "ACTIVE";
    case EActionState::COMPLETE: return "COMPLETE";
    case EActionState::CANCELLED: return "CANCELLED";
  }
  return "UNKNOWN";
}

SimpleIntegerIdGenerator& ActionQueue::_sActionIdGenerator() {
  static SimpleIntegerIdGenerator generator;
  return generator;
}

ENGINE_STATIC_RESET("VeltoEngine::ActionQueue", [] { ActionQueue::_sActionIdGenerator().Reset(); });

ActionQueue::ActionQueue() : ActionQueue(QUEUE_NAME_DEFAULT) {}

ActionQueue::ActionQueue(std::string name) : _name(std::move(name)) { Reset(); }

void ActionQueue::Reset() {
  _nodes.clear();
  _actionGroups.clear();
  _nextNode = 0;
  _numActive = 0;
  _numWaiting = 0;
  ++_generation;  // nodes still held by a running callback are forgotten
}

int ActionQueue::AddAction(Action action, OnActionAdded onActionAdded, bool isAsyncAction, std::string_view name,
                           GroupId groupId, EActionStart start) {
  if (!action) return -1;
  auto node = std::make_shared<Node>();
  node->_actionId = _sActionIdGenerator()._pNew();
  node->_action = std::move(action);
  node->_isAsync = isAsyncAction;
  node->_name = name.empty() ? std::string(ACTION_NAME_DEFAULT) : std::string(name);
  node->_generation = _generation;
  const int id = node->_actionId;

  if (!groupId.IsEmpty()) _actionGroups[groupId].push_back(id);
  SetState(node, EActionState::WAITING);
  if (start == EActionStart::LAST) {
    _nodes.push_back(node);
  } else {
    // Ahead of every waiting action: of several NEXT actions the latest starts first.
    _nodes.insert(_nodes.begin() + static_cast<std::ptrdiff_t>(_nextNode), node);
  }

  if (onActionAdded) onActionAdded(id);
  if (start == EActionStart::NOW) StartNode(node);
  return id;
}

ActionQueue::NodePtr ActionQueue::FindNode(int actionId) const {
  for (const NodePtr& node : _nodes)
    if (node && node->_actionId == actionId) return node;
  return nullptr;
}

ActionQueue::EActionState ActionQueue::GetActionState(int actionId) const {
  NodePtr node = FindNode(actionId);
  return node ? node->_state : EActionState::NULL_;
}

void ActionQueue::DoActions(const std::function<bool()>& isNextActionAllowed) {
  for (;;) {
    // Cancelled actions ahead are passed over without asking the predicate,
    // so a cancelled action never uses up one of the owner's starts.
    while (_nextNode < _nodes.size() && (!_nodes[_nextNode] || _nodes[_nextNode]->_state != EActionState::WAITING))
      StartNext();
    if (_nextNode >= _nodes.size()) return;
    if (isNextActionAllowed && !isNextActionAllowed()) return;
    StartNext();
  }
}

void ActionQueue::DoActions(int maxActions) {
  int counter = _numActive;
  DoActions([&counter, maxActions] { return counter++ < maxActions; });
}

void ActionQueue::DoActions(float maxSeconds, const std::function<float()>& getSystemSeconds) {
  if (!getSystemSeconds) {
    engine::Log::Error(LogTag() + "DoActions: no clock given");
    return;
  }
  const float startSeconds = getSystemSeconds();
  DoActions([&] { return getSystemSeconds() - startSeconds < maxSeconds; });
}

void ActionQueue::StartNext() {
  if (_nextNode >= _nodes.size()) return;
  NodePtr node = _nodes[_nextNode];
  ++_nextNode;
  if (!node) {
    engine::Log::Error(LogTag() + "Null node!");
    return;
  }
  switch (node->_state) {
    case EActionState::WAITING: break;
    case EActionState::CANCELLED: return;  // passed over silently
    default:
      engine::Log::Error(LogTag() + "Unexpected action state: " + EActionStateName(node->_state));
      return;
  }

  SetState(node, EActionState::ACTIVE);
  // A started handler may have cancelled it, or reset the queue.
  if (node->_state != EActionState::ACTIVE || IsForgotten(node)) return;
  // Moved out before the call: the action may cancel itself, which drops
  // the node's callback while it is still running.
  Action action = std::move(node->_action);
  node->_action = nullptr;
  if (action) action();
  if (!node->_isAsync && node->_state == EActionState::ACTIVE && !IsForgotten(node))
    SetState(node, EActionState::COMPLETE);
}

// Starts this node now, wherever the adding call's own callback moved it.
void ActionQueue::StartNode(const NodePtr& node) {
  if (IsForgotten(node) || node->_state != EActionState::WAITING) return;
  auto it = std::find(_nodes.begin(), _nodes.end(), node);
  if (it == _nodes.end()) return;
  const size_t index = static_cast<size_t>(it - _nodes.begin());
  if (index != _nextNode) {
    if (index < _nextNode) return;  // cannot happen: a waiting node lies at or after the next one
    _nodes.erase(it);
    _nodes.insert(_nodes.begin() + static_cast<std::ptrdiff_t>(_nextNode), node);
  }
  StartNext();
}

void ActionQueue::SetState(const NodePtr& node, EActionState state) {
  if (node->_state == state) return;
  const EActionState old = node->_state;
  node->_state = state;
  if (IsForgotten(node)) return;  // the queue was reset: no bookkeeping, no events

  if (old == EActionState::WAITING) --_numWaiting;
  if (state == EActionState::WAITING) ++_numWaiting;
  if (old == EActionState::ACTIVE) --_numActive;
  if (state == EActionState::ACTIVE) {
    ++_numActive;
    _onActionStarted.Raise(node->_actionId);
  }
  if (state == EActionState::COMPLETE || state == EActionState::CANCELLED) OnEnded(node);
}

void ActionQueue::OnEnded(const NodePtr& node) {
  node->_action = nullptr;
  _onActionEnded.Raise(node->_actionId);
  if (IsForgotten(node)) return;  // an ended handler reset the queue

  if (_pIsAllActionsEnded()) {
    // Reset before the event, so that an action a handler queues from it
    // stays queued instead of being wiped by the reset.
    if (_removePolicy == EActionRemovePolicy::ON_ALL_ENDED) Reset();
    _onAllActionsEnded.Raise();
    if (IsForgotten(node)) return;
  }

  if (_removePolicy == EActionRemovePolicy::ON_ONE_ENDED) {
    auto it = std::find(_nodes.begin(), _nodes.end(), node);
    if (it != _nodes.end()) {
      const size_t index = static_cast<size_t>(it - _nodes.begin());
      _nodes.erase(it);
      if (index < _nextNode) --_nextNode;
    }
  }
}

void ActionQueue::OnActionComplete(int actionId) {
  NodePtr node = FindNode(actionId);
  if (!node) {
    engine::Log::Warning(LogTag() + "Failed to find action " + std::to_string(actionId));
    return;
  }
  switch (node->_state) {
    case EActionState::ACTIVE: SetState(node, EActionState::COMPLETE); break;
    case EActionState::CANCELLED: break;
    default:
      engine::Log::Error(LogTag() + "Unexpected action state: " + EActionStateName(node->_state));
      break;
  }
}

void ActionQueue::CancelAction(int actionId) {
  NodePtr node = FindNode(actionId);
  // An action that already ended stays as it ended: cancelling it again
  // would report its end a second time.
  if (!node || node->_state == EActionState::COMPLETE || node->_state == EActionState::CANCELLED) return;
  SetState(node, EActionState::CANCELLED);
}

void ActionQueue::CancelActions(const GroupId& groupId) {
  if (groupId.IsEmpty()) throw std::invalid_argument(LogTag() + "CancelActions: groupId is empty");
  auto it = _actionGroups.find(groupId);
  if (it == _actionGroups.end()) return;
  const std::vector<int> ids = it->second;  // a copy: cancelling may reset the queue
  for (int id : ids) CancelAction(id);
}

bool ActionQueue::IsAllActionsEnded(const GroupId& groupId) const {
  if (groupId.IsEmpty()) return _pIsAllActionsEnded();
  auto it = _actionGroups.find(groupId);
  if (it == _actionGroups.end()) return true;
  for (int id : it->second) {
    NodePtr node = FindNode(id);
    if (node && node->_state != EActionState::COMPLETE && node->_state != EActionState::CANCELLED) return false;
  }
  return true;
}

}  // namespace VeltoEngine
