/*
 * Works out one boolean from a list of requests and passes it to the setter callback when the
 * getter callback reports something else. A change to the requests or to the default ends in
 * RefreshState, which drops requests whose source is gone, picks the desired value and compares it
 * with the current one. The destruction of a source does not trigger this by itself, so the switch
 * can keep that source's state until the next change.
 */
#include "shell/requests/BooleanStateRequests.h"

#include <cstdio>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"
#include "foundation/debugpage/DebugPageFactory.h"

namespace VeltoEngine {

namespace {

const char* StateText(bool state) { return state ? "True" : "False"; }

}  // namespace

BooleanStateRequests::Source::Source(const engine::Object* object)
    : _identity(object), _object(engine::ObjectHandle::Of(object)) {}

// The context is kept as a bare pointer and read again by ToString, so it must outlive the
// requests made with it.
BooleanStateRequests::Source::Source(const Context* context) : _identity(context), _context(context) {}

BooleanStateRequests::Source::Source(const void* other) : _identity(other) {}

// Only a source made from an engine object can go away; a context or a plain address counts as
// present whenever its pointer is not null.
bool BooleanStateRequests::Source::IsPresent() const {
  if (_identity == nullptr) return false;
  return !_object.IsSet() || _object.IsAlive();
}

bool BooleanStateRequests::Source::operator==(const Source& other) const {
  // An engine object's handle carries its generation, so a new object at a
  // destroyed one's address is a different source.
  if (_object.IsSet() || other._object.IsSet()) return _object == other._object;
  return _identity == other._identity;
}

std::string BooleanStateRequests::Source::ToString() const {
  if (!IsPresent()) return "null";
  if (_context) return _context->ToString();
  if (_object.IsSet()) {
    const engine::Object* object = _object.Get();
    const engine::TypeInfo* type = object->GetTypeInfo();
    std::string name = object->GetName();
    if (auto* component = dynamic_cast<const engine::Component*>(object)) name = component->GetName();
    return name + " (" + (type ? type->name : std::string("Object")) + ")";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%p", _identity);
  return text;
}

BooleanStateRequests::BooleanStateRequests(DSetState setState, DGetState getState, bool defaultState,
                                           ERequestField requestIdFields)
    : _setState(std::move(setState)),
      _getState(std::move(getState)),
      _defaultState(defaultState),
      _requestIdFields(requestIdFields) {
  // The first refresh runs inside the constructor, so both callbacks must already work by now; the
  // setter is called at once if the getter's answer differs from defaultState.
  ResetState();
}

void BooleanStateRequests::RequestState(bool wantRequest, Source source, int priority, bool wantState) {
  if (wantRequest) {
    AddStateRequest(source, priority, wantState);
  } else {
    RemoveStateRequest(source, priority, wantState);
  }
}

void BooleanStateRequests::SetDefaultState(bool defaultState) {
  _defaultState = defaultState;
  RefreshState();
}

void BooleanStateRequests::Clear() { ResetState(); }

void BooleanStateRequests::ForEachStateRequest(
    const std::function<void(const Source& source, int priority, bool state)>& action) const {
  if (!action) return;
  // A copy, so that the action may change the requests.
  const std::list<Request> requests = _requests;
  for (const Request& r : requests) action(r._source, r._priority, r._state);
}

void BooleanStateRequests::ResetState() {
  _requests.clear();
  RefreshState();
}

bool BooleanStateRequests::HasIdField(ERequestField field) const {
  return (static_cast<int>(_requestIdFields) & static_cast<int>(field)) != 0;
}

// Returns the first request that is equal in every identity field; the other fields are ignored.
// With SOURCE alone a source has one request whatever its priority; with SOURCE and PRIORITY the
// same source can hold one at 0 and another at 5. With no flag set, the first request in the list
// matches.
std::list<BooleanStateRequests::Request>::iterator BooleanStateRequests::FindRequest(const Source& source,
                                                                                    int priority, bool state) {
  for (auto it = _requests.begin(); it != _requests.end(); ++it) {
    if (HasIdField(ERequestField::SOURCE) && !(it->_source == source)) continue;
    if (HasIdField(ERequestField::PRIORITY) && it->_priority != priority) continue;
    if (HasIdField(ERequestField::STATE) && it->_state != state) continue;
    return it;
  }
  return _requests.end();
}

void BooleanStateRequests::AddStateRequest(const Source& source, int priority, bool state) {
  if (!source.IsPresent()) {
    engine::Log::Error(std::string(LOG_TAG) + "Can not add request with null source!");
    return;
  }
  auto it = FindRequest(source, priority, state);
  if (it != _requests.end()) {
    // A match is updated in place and so keeps its position in the list. Only fields outside the
    // identity set can differ here; if none does, the method ends without a refresh.
    bool changed = false;
    if (!(it->_source == source)) {
      it->_source = source;
      changed = true;
    }
    if (it->_state != state) {
      it->_state = state;
      changed = true;
    }
    if (it->_priority != priority) {
      it->_priority = priority;
      changed = true;
    }
    if (!changed) return;
  } else {
    _requests.push_back(Request{source, priority, state});
  }
  RefreshState();
}

void BooleanStateRequests::RemoveStateRequest(const Source& source, int priority, bool state) {
  // The search goes on after the warning, and a request can still match, for instance when SOURCE
  // is not an identity field.
  if (!source.IsPresent()) engine::Log::Warning(std::string(LOG_TAG) + "Removing request with null source!");
  auto it = FindRequest(source, priority, state);
  if (it == _requests.end()) return;
  _requests.erase(it);
  RefreshState();
}

bool BooleanStateRequests::_pDesiredState() const {
  if (_requests.empty()) return _defaultState;
  int best = INT_MIN;
  bool winner = _defaultState;
  bool conflict = false;
  for (const Request& r : _requests) {
    if (!r._source.IsPresent()) continue;
    // A higher priority starts afresh and forgets earlier disagreement. For (0, true), (5, false),
    // (5, true) the pass takes true, then false at 5, then marks a conflict, so ResolveConflict(5)
    // answers; a further (7, true) would clear the conflict and win.
    if (r._priority > best) {
      best = r._priority;
      winner = r._state;
      conflict = false;
    } else if (r._priority == best && r._state != winner) {
      conflict = true;
    }
  }
  return conflict ? ResolveConflict(best) : winner;
}

bool BooleanStateRequests::GetDesiredState(bool isRefreshing) {
  // Requests whose source is gone no longer count.
  const size_t before = _requests.size();
  _requests.remove_if([](const Request& r) { return !r._source.IsPresent(); });
  const bool removed = _requests.size() != before;
  const bool desired = _pDesiredState();
  if (removed && !isRefreshing) RefreshState();
  return desired;
}

void BooleanStateRequests::CheckState(const std::function<void(bool)>& onWrongState, bool isRefreshing) {
  const bool desired = GetDesiredState(isRefreshing);
  // Without a getter the current state reads as false, so a desired true calls the setter on every
  // refresh.
  if (_pCurrentState() != desired && onWrongState) onWrongState(desired);
}

void BooleanStateRequests::RefreshState() {
  CheckState(
      [this](bool desired) {
        if (_setState) _setState(desired);
      },
      true);
}

std::string BooleanStateRequests::DebugInfoText() const {
  std::string text = std::string("Current State: ") + StateText(_pCurrentState()) + "\n" +
                     "Desired State: " + StateText(_pDesiredState()) + "\n" + "Requests:\n";
  for (const Request& r : _requests)
    text += r._source.ToString() + ": " + StateText(r._state) + " (" + std::to_string(r._priority) + ")\n";
  return text;
}

std::shared_ptr<VeltoDebugMenu> BooleanStateRequests::CreateDebugMenu(const std::string& menuName) {
  // The page gets a weak pointer to a small cell holding this object's address. The cell goes when
  // the object does, so a failed lock() means that the address must no longer be used.
  const std::weak_ptr<BooleanStateRequests*> self = _self;
  DebugPageDescription page;
  page.menuName = menuName;
  page.continuouslyRefreshInfoText = true;
  page.infoText = [self]() -> std::optional<std::string> {
    const auto live = self.lock();
    if (!live) return std::nullopt;
    return (*live)->DebugInfoText();
  };
  page.buttons.push_back({"Reset State", {}, [self] {
                            if (const auto live = self.lock()) (*live)->Clear();
                          }});
  return DebugPageFactory::Build(page);
}

}  // namespace VeltoEngine
