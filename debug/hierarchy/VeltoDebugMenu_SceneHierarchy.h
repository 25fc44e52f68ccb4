#pragma once

#include <memory>
#include <string>
#include <vector>

#include "debug/hierarchy/VeltoDebugMenu_SystemObject.h"
#include "debug/menu/VeltoDebugMenu.h"
#include "debug/menu/VeltoDebugMenuButton.h"
#include "engine/core/GameObject.h"

// The page "SCENE HIERARCHY": the root objects of the loaded scenes (sorted
// by name, letter case aside), then, for the object being shown, its
// active-state toggle, the way up "^", its children and its components; a
// component opens on the page "COMPONENT". Objects are held weakly: one
// destroyed while shown sends the page back to the root list with a note.
class VeltoDebugMenu_SceneHierarchy : public VeltoDebugMenu {
 public:
  static constexpr const char* PARENT_BUTTON_LABEL = "^";
  static constexpr const char* BUTTON_LABEL_ON = "[ON]";
  static constexpr const char* BUTTON_LABEL_OFF = "[OFF]";
  static constexpr const char* COMPONENT_BUTTON_PREFIX = "# ";
  static constexpr const char* COMPONENT_MENU_NAME = "COMPONENT";

  // With a root object the page starts on it and never goes above it.
  explicit VeltoDebugMenu_SceneHierarchy(std::string menuName, engine::GameObject* rootObject = nullptr);

  engine::Transform* _pRootObj() const { return _rootObj.Get(); }
  void _pRootObj(engine::Transform* value) { _rootObj = value; }
  engine::Transform* _pCurrObj() const { return _currObj.Get(); }
  void _pCurrObj(engine::Transform* value) { _currObj = value; }
  const std::shared_ptr<VeltoDebugMenu_SystemObject>& _pComponentMenu() const { return _componentMenu; }

  // The root objects found at the last opening, shared by all such pages.
  static const std::vector<engine::Ref<engine::GameObject>>& _pRootObjects();
  // Rebuilds the root list from the loaded scenes.
  static void RefreshRootObjects();

  // Shows the object (none: the root list); nothing when it is shown already.
  void SetCurrentObject(engine::Transform* newObject);
  void OnCurrentObjectChanged();

  void OnGUI() override;

 protected:
  void OnPreShow() override;

 private:
  void RefreshButtons();
  void RefreshMenuName();
  void AddOwnButton(std::shared_ptr<VeltoDebugMenuButton> button);
  void OpenComponent(const engine::Ref<engine::Component>& component);
  // The shown object was destroyed: back to the root list, saying so.
  void ShowRootListAfterLoss();

  std::string _menuName;
  engine::Ref<engine::Transform> _rootObj;
  engine::Ref<engine::Transform> _currObj;
  std::string _currPath;  // the shown object's path, for the note when it goes
  bool _showingLossNote = false;
  std::vector<std::shared_ptr<VeltoDebugMenuButton>> _myButtons;
  std::shared_ptr<VeltoDebugMenu_SystemObject> _componentMenu;
};
