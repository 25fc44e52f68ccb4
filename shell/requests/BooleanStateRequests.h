#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "engine/core/Object.h"

class VeltoDebugMenu;

namespace VeltoEngine {

// One shared on/off switch decided by the requests of many independent users.
// Nobody sets the switch itself: each user adds its own request (who asks, at
// which priority, for which state) and later removes it. After every change
// the desired state is worked out (the highest priority wins; disagreeing
// requests at that priority give ResolveConflict's answer, the default state
// in the base; no request gives the default) and the setter runs only when
// the switch, read through the getter, differs from it.
class BooleanStateRequests {
 public:
  static constexpr const char* LOG_TAG = "[BooleanStateRequests] ";
  static constexpr int DEFAULT_PRIORITY = 0;

  using DSetState = std::function<void(bool value)>;
  using DGetState = std::function<bool()>;

  // The fields that must be equal for a request to count as an update of an
  // existing one (flags).
  enum class ERequestField : int {
    NULL_ = 0,  // NULL itself is a reserved macro name
    SOURCE = 1,
    PRIORITY = 2,
    STATE = 4,
    DEFAULT_ID_FIELDS = 1,
  };

  // A request source with a readable name, for users that are not engine
  // objects.
  class Context {
   public:
    Context() : _name("Anon") {}
    explicit Context(std::string name) : _name(std::move(name)) {}
    const std::string& ToString() const { return _name; }
    std::string _name;
  };

  // Who asks. Compared by identity. An engine object is held weakly: once it
  // is destroyed its requests read as having no source and are dropped at the
  // next decision.
  class Source {
   public:
    Source() = default;
    Source(std::nullptr_t) {}                     // NOLINT(google-explicit-constructor)
    Source(const engine::Object* object);         // NOLINT(google-explicit-constructor)
    Source(const Context* context);               // NOLINT(google-explicit-constructor)
    Source(const void* other);                    // NOLINT(google-explicit-constructor)

    bool IsPresent() const;
    bool operator==(const Source& other) const;
    // The source's text form: an object's name and type, a context's name.
    std::string ToString() const;

   private:
    const void* _identity = nullptr;
    engine::ObjectHandle _object;
    const Context* _context = nullptr;
  };

  BooleanStateRequests(DSetState setState, DGetState getState, bool defaultState,
                       ERequestField requestIdFields = ERequestField::DEFAULT_ID_FIELDS);
  virtual ~BooleanStateRequests() = default;
  BooleanStateRequests(const BooleanStateRequests&) = delete;
  BooleanStateRequests& operator=(const BooleanStateRequests&) = delete;

  // Adds or updates (wantRequest true) or removes (false) the source's request.
  void RequestState(bool wantRequest, Source source, int priority = DEFAULT_PRIORITY, bool wantState = true);
  void SetDefaultState(bool defaultState);
  // Drops every request.
  void Clear();
  // Calls the action once per request in the order they were first added.
  void ForEachStateRequest(const std::function<void(const Source& source, int priority, bool state)>& action) const;

  bool _pDefaultState() const { return _defaultState; }
  bool _pCurrentState() const { return _getState ? _getState() : false; }
  bool _pDesiredState() const;
  size_t _pRequestCount() const { return _requests.size(); }

  // The information text a debug page shows for this switch: the current and
  // desired states, then one line per request.
  std::string DebugInfoText() const;
  // A debug page titled `menuName` that shows that text, refreshed after
  // every draw, and a button "Reset State" that drops every request. The
  // page outlives this object safely: it then shows nothing and its button
  // does nothing. None in a program without the debug tools.
  std::shared_ptr<VeltoDebugMenu> CreateDebugMenu(const std::string& menuName);

 protected:
  // Decides the state when the requests at the top priority disagree.
  virtual bool ResolveConflict(int /*priority*/) const { return _defaultState; }

 private:
  struct Request {
    Source _source;
    int _priority = 0;
    bool _state = false;
  };

  void ResetState();
  void AddStateRequest(const Source& source, int priority, bool state);
  void RemoveStateRequest(const Source& source, int priority, bool state);
  std::list<Request>::iterator FindRequest(const Source& source, int priority, bool state);
  bool GetDesiredState(bool isRefreshing);
  void CheckState(const std::function<void(bool)>& onWrongState, bool isRefreshing);
  void RefreshState();
  bool HasIdField(ERequestField field) const;

  DSetState _setState;
  DGetState _getState;
  bool _defaultState = false;
  ERequestField _requestIdFields = ERequestField::DEFAULT_ID_FIELDS;
  std::list<Request> _requests;
  // Lets a debug page notice that this object is gone.
  std::shared_ptr<BooleanStateRequests*> _self = std::make_shared<BooleanStateRequests*>(this);
};

constexpr BooleanStateRequests::ERequestField operator|(BooleanStateRequests::ERequestField a,
                                                        BooleanStateRequests::ERequestField b) {
  return static_cast<BooleanStateRequests::ERequestField>(static_cast<int>(a) | static_cast<int>(b));
}

}  // namespace VeltoEngine
