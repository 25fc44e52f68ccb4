#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "foundation/jobs/SimpleIntegerIdGenerator.h"

namespace VeltoEngine {

// A named queue of actions that its owner starts in order, one DoActions
// call at a time. A synchronous action ends when its callback returns; an
// asynchronous one stays active until the owner reports it complete by id.
// Ids come from one sequence shared by every queue of the process.
//
// Callbacks and event handlers may add, cancel and complete actions, start
// further ones or reset the queue while the queue is calling them.
class ActionQueue {
 public:
  enum class EActionState { NULL_ = 0, WAITING = 1, ACTIVE = 2, COMPLETE = 3, CANCELLED = 4 };
  enum class EActionStart { LAST = 0, NEXT = 1, NOW = 2 };
  enum class EActionRemovePolicy { ON_ALL_ENDED = 0, ON_ONE_ENDED = 1, UNMANAGED = 2 };
  // The member names as written in messages ("NULL", "WAITING", ...).
  static const char* EActionStateName(EActionState state);

  // A group key: any number, text or object address; compared by value.
  // The default key is empty.
  class GroupId {
   public:
    GroupId() = default;
    template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    GroupId(I number) : _key(static_cast<int64_t>(number)) {}  // NOLINT(google-explicit-constructor)
    GroupId(const char* text) : _key(std::string(text ? text : "")) {}  // NOLINT(google-explicit-constructor)
    GroupId(std::string text) : _key(std::move(text)) {}               // NOLINT(google-explicit-constructor)
    GroupId(std::string_view text) : _key(std::string(text)) {}        // NOLINT(google-explicit-constructor)
    GroupId(const void* object) {  // NOLINT(google-explicit-constructor)
      if (object) _key = object;
    }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(_key); }
    bool operator==(const GroupId&) const = default;
    bool operator<(const GroupId& other) const { return _key < other._key; }

   private:
    std::variant<std::monostate, int64_t, std::string, const void*> _key;
  };

  using Action = std::function<void()>;
  using OnActionAdded = std::function<void(int)>;

  struct Node {
    int _actionId = -1;
    Action _action;
    bool _isAsync = false;
    std::string _name;
    EActionState _state = EActionState::NULL_;
    uint64_t _generation = 0;  // the queue's reset count when it was added
  };

  static constexpr const char* QUEUE_NAME_DEFAULT = "unnamed queue";
  static constexpr const char* ACTION_NAME_DEFAULT = "unnamed action";

  ActionQueue();
  explicit ActionQueue(std::string name);
  ActionQueue(const ActionQueue&) = delete;
  ActionQueue& operator=(const ActionQueue&) = delete;

  void SetActionRemovePolicy(EActionRemovePolicy policy) { _removePolicy = policy; }
  EActionRemovePolicy GetActionRemovePolicy() const { return _removePolicy; }

  // The new action's id, or -1 for an empty action (no id is used up).
  int AddAction(Action action, OnActionAdded onActionAdded = {}, bool isAsyncAction = false,
                std::string_view name = {}, GroupId groupId = {}, EActionStart start = EActionStart::LAST);

  // An asynchronous action reports that it has ended.
  void OnActionComplete(int actionId);

  // Starts waiting actions in order while the predicate allows (every one
  // without a predicate).
  void DoActions(const std::function<bool()>& isNextActionAllowed = {});
  // Starts actions while those active at the call plus those started by it
  // stay below maxActions.
  void DoActions(int maxActions);
  // Starts actions while less than maxSeconds have passed on the given clock.
  void DoActions(float maxSeconds, const std::function<float()>& getSystemSeconds);

  void CancelAction(int actionId);
  // Every action added with the key; an empty key is a misuse and throws
  // std::invalid_argument.
  void CancelActions(const GroupId& groupId);
  bool IsAllActionsEnded(const GroupId& groupId) const;

  // Forgets every action and group; raises no event.
  void Reset();

  // No action waits to be started.
  bool _pIsEmpty() const { return _numWaiting == 0; }
  bool _pIsAllActionsEnded() const { return _pIsEmpty() && _numActive == 0; }
  int _pTotalCount() const { return static_cast<int>(_nodes.size()); }
  int _pActiveCount() const { return _numActive; }

  engine::Event<int>& _pOnActionStarted() { return _onActionStarted; }
  engine::Event<int>& _pOnActionEnded() { return _onActionEnded; }
  engine::Event<>& _pOnAllActionsEnded() { return _onAllActionsEnded; }

  const std::string& Name() const { return _name; }
  // The state of an action still in the list; NULL_ when it is not.
  EActionState GetActionState(int actionId) const;
  std::string LogTag() const { return "[ActionQueue:" + _name + "] "; }

  // The id sequence shared by every queue.
  static SimpleIntegerIdGenerator& _sActionIdGenerator();

 private:
  using NodePtr = std::shared_ptr<Node>;

  NodePtr FindNode(int actionId) const;
  void StartNext();
  void StartNode(const NodePtr& node);
  void SetState(const NodePtr& node, EActionState state);
  void OnEnded(const NodePtr& node);
  bool IsForgotten(const NodePtr& node) const { return node->_generation != _generation; }

  std::string _name;
  EActionRemovePolicy _removePolicy = EActionRemovePolicy::ON_ALL_ENDED;
  std::vector<NodePtr> _nodes;
  std::map<GroupId, std::vector<int>> _actionGroups;
  size_t _nextNode = 0;
  int _numActive = 0;
  int _numWaiting = 0;
  uint64_t _generation = 0;
  engine::Event<int> _onActionStarted;
  engine::Event<int> _onActionEnded;
  engine::Event<> _onAllActionsEnded;
};

}  // namespace VeltoEngine
