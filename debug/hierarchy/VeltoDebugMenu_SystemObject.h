#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debug/hierarchy/InspectPath.h"
#include "debug/menu/VeltoDebugMenu.h"
#include "debug/menu/VeltoDebugMenuButton.h"

// The page "COMPONENT": browses one value's registered members and array or
// list elements, keeping a stack of the values visited. Values are held as
// paths from a weakly held engine object (see InspectPath) and read again
// at every refresh: a destroyed object or a shrunk list shows "null" with
// the reason, never a dangling value.
class VeltoDebugMenu_SystemObject : public VeltoDebugMenu {
 public:
  static constexpr const char* PREVIOUS_BUTTON_LABEL = "<--";
  static constexpr const char* ELEMENT_BUTTON_PREFIX = "Element ";
  static constexpr const char* NULL_TEXT = "null";

  // An inspected engine object may add its own buttons to the page.
  class ITarget {
   public:
    virtual ~ITarget() = default;
    using DAddButton = std::function<void(const std::shared_ptr<VeltoDebugMenuButton>&)>;
    virtual void OnRefreshButtons(const DAddButton& addButton, VeltoDebugMenu* parentMenuForButtonConstructor) = 0;
  };

  explicit VeltoDebugMenu_SystemObject(std::string menuName);

  // Empties the stacks and refreshes.
  void Reset();
  // Pushes a value (nothing when `path` is the current path) and refreshes.
  // `type` is the declared type (nullptr when it cannot be told).
  void SetTarget(const std::string& path, const engine::TypeDesc* type, const VeltoEngine::InspectPath& target);
  void SetTarget(const std::string& path, const engine::Object* target);
  // Pops the top value, when there is one, and refreshes.
  void SetTargetPrevious();

  const std::string& _pCurrentPath() const;
  const engine::TypeDesc* _pCurrentType() const;
  VeltoEngine::InspectPath::Resolved _pCurrentTarget() const;
  size_t _pStackDepth() const { return _pathStack.size(); }

  // The current value's text form, or "null" (with the reason when one is known).
  std::string GetInfoText() const;

  void OnGUI() override;

 private:
  void Refresh();
  void RefreshMenuName();
  void RefreshButtons();
  void AddOwnButton(const std::shared_ptr<VeltoDebugMenuButton>& button);

  std::vector<std::string> _pathStack;
  std::vector<const engine::TypeDesc*> _typeStack;
  std::vector<VeltoEngine::InspectPath> _targetStack;
  std::vector<std::shared_ptr<VeltoDebugMenuButton>> _myButtons;
  // Whether the root object was alive at the last refresh, so that its
  // destruction while the page is open refreshes the page once.
  bool _rootWasAlive = false;
};
