/*
 * Shows one inspected value at a time as a debug menu page and lets the user step into its
 * elements or members and back out. Three stacks hold the path, declared type and target of the
 * values visited; they are pushed, popped and cleared together, so their tops describe the same
 * value. Each such change ends in a refresh that rebuilds the title, buttons and text. Pressing a
 * generated button pushes a longer path, which starts the same cycle again.
 */
#include "debug/hierarchy/VeltoDebugMenu_SystemObject.h"

#include "engine/reflect/TypeInfo.h"

using VeltoEngine::InspectPath;

VeltoDebugMenu_SystemObject::VeltoDebugMenu_SystemObject(std::string menuName) : VeltoDebugMenu(std::move(menuName)) {
  AddInfoTextFunction([this] { return std::optional<std::string>(GetInfoText()); }, true);
}

// The reference points into the stack or at a shared empty string, so a caller that goes on to
// push or pop must copy it first.
const std::string& VeltoDebugMenu_SystemObject::_pCurrentPath() const {
  static const std::string none;
  return _pathStack.empty() ? none : _pathStack.back();
}

const engine::TypeDesc* VeltoDebugMenu_SystemObject::_pCurrentType() const {
  return _typeStack.empty() ? nullptr : _typeStack.back();
}

InspectPath::Resolved VeltoDebugMenu_SystemObject::_pCurrentTarget() const {
  if (_targetStack.empty()) return {};
  return _targetStack.back().Resolve();
}

void VeltoDebugMenu_SystemObject::Reset() {
  _pathStack.clear();
  _typeStack.clear();
  _targetStack.clear();
  Refresh();
}

void VeltoDebugMenu_SystemObject::SetTarget(const std::string& path, const engine::TypeDesc* type,
                                            const InspectPath& target) {
  // An empty stack reports an empty path, so an empty `path` on an empty page is ignored too.
  if (path == _pCurrentPath()) return;
  _pathStack.push_back(path);
  _typeStack.push_back(type);
  _targetStack.push_back(target);
  Refresh();
}

void VeltoDebugMenu_SystemObject::SetTarget(const std::string& path, const engine::Object* target) {
  const engine::TypeInfo* info = engine::TypeOf(target);
  SetTarget(path, info ? info->desc : nullptr, InspectPath::Of(target));
}

void VeltoDebugMenu_SystemObject::SetTargetPrevious() {
  if (_pathStack.empty()) return;
  _pathStack.pop_back();
  _typeStack.pop_back();
  _targetStack.pop_back();
  Refresh();
}

void VeltoDebugMenu_SystemObject::Refresh() {
  RefreshMenuName();
  RefreshButtons();
  RefreshText();
  RecalculateSizes();
  // Taken after the rebuild so that OnGUI compares against what the page now shows; once a dead
  // root has been refreshed this is false and the page is not rebuilt every frame.
  _rootWasAlive = !_targetStack.empty() && _targetStack.back()._root.IsAlive();
}

void VeltoDebugMenu_SystemObject::RefreshMenuName() {
  const std::string& path = _pCurrentPath();
  if (path.empty()) {
    _debugMenuName.clear();
    return;
  }
  _debugMenuName = path;
  // For example, path "player.hp" with a type named "int" gives "player.hp (int)".
  if (const engine::TypeDesc* type = _pCurrentType()) _debugMenuName += " (" + type->Name() + ")";
}

void VeltoDebugMenu_SystemObject::AddOwnButton(const std::shared_ptr<VeltoDebugMenuButton>& button) {
  if (!button) return;
  _myButtons.push_back(button);
  AddButton(button);
}

void VeltoDebugMenu_SystemObject::RefreshButtons() {
  // Buttons added to the menu by other means are not in `_myButtons` and stay in place.
  for (const auto& button : _myButtons) RemoveButton(button.get());
  _myButtons.clear();
  // The button needs a value to return to, so the first one gets none. It is added before the
  // value is resolved, so a page whose value has gone can still be left.
  if (_pathStack.size() > 1)
    AddOwnButton(std::make_shared<VeltoDebugMenuButton>(this, std::string(PREVIOUS_BUTTON_LABEL),
                                                        VeltoDebugMenuButton::DOnPress([this] { SetTargetPrevious(); })));
  if (_targetStack.empty()) return;
  // Copies, because the press handlers keep them by value and run later, when the stacks may have
  // moved or changed.
  const InspectPath current = _targetStack.back();
  const std::string path = _pCurrentPath();
  const InspectPath::Resolved value = current.Resolve();
  if (value.IsNone()) return;

  // A sequence is browsed by element even if its type has members as well.
  if (const engine::TypeDesc* type = value.ValueType(); type && type->IsSequence()) {
    const size_t count = type->Count(value._value.data());
    const engine::TypeDesc* elementType = type->element;
    for (size_t i = 0; i < count; ++i) {
      const int index = static_cast<int>(i);
      AddOwnButton(std::make_shared<VeltoDebugMenuButton>(
          this, ELEMENT_BUTTON_PREFIX + std::to_string(i), VeltoDebugMenuButton::DOnPress([this, path, current, index, elementType] {
            // Pressing the third element of "bag.items" pushes "bag.items[2]". The index is looked
            // up again at each refresh, so the element may have gone by then.
            SetTarget(path + "[" + std::to_string(index) + "]", elementType, current.Element(index));
          })));
    }
  } else if (const engine::TypeInfo* info = value.MembersInfo()) {
    for (const engine::FieldInfo* field : info->AllFields()) {
      const std::string name = field->name;
      const engine::TypeDesc* declared = field->type;
      AddOwnButton(std::make_shared<VeltoDebugMenuButton>(
          this, name, VeltoDebugMenuButton::DOnPress([this, path, current, name, declared] {
            SetTarget(path + "." + name, declared, current.Member(name));
          })));
    }
  }
  // A null object or one without the interface yields null here. Its buttons go through
  // AddOwnButton so that the next refresh removes them with the rest.
  if (auto* target = dynamic_cast<ITarget*>(value._object))
    target->OnRefreshButtons([this](const std::shared_ptr<VeltoDebugMenuButton>& b) { AddOwnButton(b); }, this);
}

std::string VeltoDebugMenu_SystemObject::GetInfoText() const {
  if (_targetStack.empty()) return NULL_TEXT;
  // Resolved anew on each call, so the text follows the live value even when the buttons have not
  // been rebuilt.
  const InspectPath::Resolved value = _targetStack.back().Resolve();
  if (value.IsNone())
    return value._problem.empty() ? std::string(NULL_TEXT) : std::string(NULL_TEXT) + NEW_LINE + "(" + value._problem + ")";
  return value.ToString();
}

void VeltoDebugMenu_SystemObject::OnGUI() {
  // The inspected object was destroyed while the page was open: show what
  // is left (the fixed buttons, "<--" and the reason) before drawing.
  if (_rootWasAlive && !_targetStack.empty() && !_targetStack.back()._root.IsAlive()) Refresh();
  VeltoDebugMenu::OnGUI();
}
