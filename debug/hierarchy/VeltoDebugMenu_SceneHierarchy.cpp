/*
 * Lets the user browse scene objects through a page of buttons. _currObj decides what the page
 * holds: the shared root list when it is empty, otherwise the object's toggle, way up, children
 * and components. SetCurrentObject changes it, and OnCurrentObjectChanged then renews name,
 * buttons and sizes together. Buttons keep weak references and look their target up when pressed,
 * and OnGUI checks the shown object before the base class draws, so objects may be destroyed while
 * the page is open.
 */
#include "debug/hierarchy/VeltoDebugMenu_SceneHierarchy.h"

#include <algorithm>
#include <cctype>

#include "debug/menu/VeltoDebugMenuManager.h"
#include "engine/core/StaticReset.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/scene/SceneManager.h"
#include "foundation/extensions/SceneExtensions.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

// A local static is built on first use, so it does not depend on the order in which files
// initialise their statics.
std::vector<Ref<GameObject>>& RootObjects() {
  static std::vector<Ref<GameObject>> roots;
  return roots;
}

// Case-insensitive by ASCII letters; other bytes compare as they are, so the
// order does not depend on the locale.
bool NameLess(const std::string& a, const std::string& b) {
  // The bytes are taken as unsigned because std::tolower is undefined for negative values, which
  // non-ASCII bytes give where char is signed.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

// Registers the page's builder during static initialisation; the comma expression exists to give
// the constant a value.
const bool sBuilderSet = (VeltoDebugMenuManager::SetBuiltInPageBuilder(
                              VeltoDebugMenuManager::SCENE_HIERARCHY_MENU_NAME,
                              [] {
                                return std::make_shared<VeltoDebugMenu_SceneHierarchy>(
                                    VeltoDebugMenuManager::SCENE_HIERARCHY_MENU_NAME);
                              }),
                          true);

}  // namespace

ENGINE_STATIC_RESET("debug.VeltoDebugMenu_SceneHierarchy", [] { RootObjects().clear(); });

// The base class is initialised first and gets menuName while it is still whole; only then is it
// moved into _menuName.
VeltoDebugMenu_SceneHierarchy::VeltoDebugMenu_SceneHierarchy(std::string menuName, GameObject* rootObject)
    : VeltoDebugMenu(menuName),
      _menuName(std::move(menuName)),
      _componentMenu(std::make_shared<VeltoDebugMenu_SystemObject>(COMPONENT_MENU_NAME)) {
  (void)sBuilderSet;
  if (engine::IsPresent(rootObject)) {
    _rootObj = rootObject->transform();
    _currObj = rootObject->transform();
  }
  // Has to follow the assignments above, as the name is made from _currObj.
  RefreshMenuName();
}

const std::vector<Ref<GameObject>>& VeltoDebugMenu_SceneHierarchy::_pRootObjects() { return RootObjects(); }

void VeltoDebugMenu_SceneHierarchy::RefreshRootObjects() {
  // Roots of the loaded scenes (the kept-across-loads one included); the
  // engine keeps its own hidden objects, such as templates, in a scene that
  // is never loaded, so they are left out here.
  std::vector<GameObject*> found;
  for (engine::Scene* scene : engine::SceneManager::LoadedScenes()) {
    if (!scene || !scene->isLoaded()) continue;
    for (GameObject* root : scene->GetRootGameObjects())
      if (engine::IsPresent(root) && !root->transform()->parent()) found.push_back(root);
  }
  // Being stable, the sort leaves names that differ only in case, such as "Box" and "box", in the
  // order they were found.
  std::stable_sort(found.begin(), found.end(),
                   [](const GameObject* a, const GameObject* b) { return NameLess(a->GetName(), b->GetName()); });
  auto& roots = RootObjects();
  roots.assign(found.begin(), found.end());
}

void VeltoDebugMenu_SceneHierarchy::OnPreShow() {
  // Must come first, because the buttons may be built from this list.
  RefreshRootObjects();
  RefreshButtons();
}

void VeltoDebugMenu_SceneHierarchy::SetCurrentObject(Transform* newObject) {
  // Handles are compared because a destroyed object reads as null: by pointer, a request for the
  // root list would then look like no change, and the page would keep its old buttons.
  if (_currObj.Handle() == engine::ObjectHandle::Of(newObject)) return;
  _currObj = newObject;
  OnCurrentObjectChanged();
}

void VeltoDebugMenu_SceneHierarchy::OnCurrentObjectChanged() {
  // The loss note lasts until the next change of what is shown.
  if (_showingLossNote) {
    _showingLossNote = false;
    _pInfoText(std::string());
  }
  RefreshMenuName();
  RefreshButtons();
  RecalculateSizes();
}

void VeltoDebugMenu_SceneHierarchy::RefreshMenuName() {
  Transform* current = _pCurrObj();
  // Stored while the object is alive, since its path cannot be worked out once it is destroyed.
  _currPath = current ? Extensions::GetFullName(current->gameObject(), '/') : std::string();
  _debugMenuName = current ? _menuName + ": " + _currPath : _menuName;
}

void VeltoDebugMenu_SceneHierarchy::AddOwnButton(std::shared_ptr<VeltoDebugMenuButton> button) {
  _myButtons.push_back(button);
  AddButton(button);
}

void VeltoDebugMenu_SceneHierarchy::RefreshButtons() {
  // Only the buttons this class added are taken off; others on the page stay.
  for (const auto& button : _myButtons) RemoveButton(button.get());
  _myButtons.clear();
  Transform* current = _pCurrObj();
  if (!current) {
    for (const Ref<GameObject>& root : RootObjects()) {
      const GameObject* object = root.Get();
      // The list is not updated between refreshes, so a root may have been destroyed since.
      if (!object) continue;
      const Ref<Transform> target(object->transform());
      AddOwnButton(std::make_shared<VeltoDebugMenuButton>(
          this, object->GetName(), VeltoDebugMenuButton::DOnPress([this, target] {
            if (Transform* t = target.Get()) {
              SetCurrentObject(t);
            } else {
              // The list itself is out of date here, so it is rebuilt before the buttons.
              RefreshRootObjects();
              OnCurrentObjectChanged();
            }
          })));
    }
    return;
  }

  const Ref<GameObject> shown(current->gameObject());
  // The label is a callback, so it follows the state even when other code changes it; a destroyed
  // object reads as off.
  AddOwnButton(std::make_shared<VeltoDebugMenuButton>(
      this,
      VeltoDebugMenuButton::DGetText([shown] {
        const GameObject* o = shown.Get();
        return std::string(o && o->activeSelf() ? BUTTON_LABEL_ON : BUTTON_LABEL_OFF);
      }),
      VeltoDebugMenuButton::DOnPress([this, shown] {
        if (GameObject* o = shown.Get()) o->SetActive(!o->activeSelf());
        else ShowRootListAfterLoss();
      })));
  AddOwnButton(std::make_shared<VeltoDebugMenuButton>(
      this, std::string(PARENT_BUTTON_LABEL), VeltoDebugMenuButton::DOnPress([this] {
        Transform* now = _pCurrObj();
        if (!now) {
          ShowRootListAfterLoss();
        } else if (_rootObj.Handle().IsSet() && now == _pRootObj()) {
          // The page's own root is its upper limit, so going up from it leaves the page.
          VeltoDebugMenuManager::NavigateBack();
        } else {
          // A scene root has no parent, so null is passed and the root list appears.
          SetCurrentObject(now->parent());
        }
      })));
  for (Transform* child : current->children()) {
    if (!engine::IsPresent(child)) continue;
    const Ref<Transform> target(child);
    AddOwnButton(std::make_shared<VeltoDebugMenuButton>(
        this, child->gameObject()->GetName(), VeltoDebugMenuButton::DOnPress([this, target] {
          // If the child is gone, the page stays on the shown object and just rebuilds its
          // buttons.
          if (Transform* t = target.Get()) SetCurrentObject(t);
          else OnCurrentObjectChanged();
        })));
  }
  for (engine::Component* component : current->gameObject()->components()) {
    if (!engine::IsPresent(component)) continue;
    const engine::TypeInfo* type = engine::TypeOf(component);
    const Ref<engine::Component> target(component);
    AddOwnButton(std::make_shared<VeltoDebugMenuButton>(
        this, COMPONENT_BUTTON_PREFIX + (type ? type->name : std::string("Component")),
        VeltoDebugMenuButton::DOnPress([this, target] { OpenComponent(target); })));
  }
}

void VeltoDebugMenu_SceneHierarchy::OpenComponent(const Ref<engine::Component>& component) {
  engine::Component* c = component.Get();
  if (!c) {
    OnCurrentObjectChanged();
    return;
  }
  const engine::TypeInfo* type = engine::TypeOf(c);
  // One page serves all components, so it is reset before it takes the next target.
  _componentMenu->Reset();
  _componentMenu->SetTarget(Extensions::GetFullName(c, '/') + "/" + (type ? type->name : std::string("Component")), c);
  // Without a manager the target is set but no page opens.
  if (VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance()) manager->NavigateTo(_componentMenu);
}

void VeltoDebugMenu_SceneHierarchy::ShowRootListAfterLoss() {
  // Copied first, because the refresh below overwrites _currPath with an empty text.
  const std::string lost = _currPath;
  _currObj.Reset();
  RefreshRootObjects();
  OnCurrentObjectChanged();
  _pInfoText("\"" + lost + "\" no longer exists; showing the root objects.");
  // The note and its flag are set after OnCurrentObjectChanged, which would otherwise clear a note
  // whose flag is already up.
  _showingLossNote = true;
}

void VeltoDebugMenu_SceneHierarchy::OnGUI() {
  // A handle that is set but reads as null means the object was destroyed; one never set just
  // means the root list. The call resets _currObj, so this runs once per loss.
  if (_currObj.Handle().IsSet() && !_currObj) ShowRootListAfterLoss();
  VeltoDebugMenu::OnGUI();
}
