#include "persistence/savedata/SaveDataDebugMenu.h"

#include <sstream>

#include "engine/core/StaticReset.h"
#include "foundation/debugpage/DebugPageFactory.h"
#include "persistence/savedata/SaveDataFacade.h"

namespace VeltoEngine::SaveData {

namespace {

constexpr const char* NEW_LINE = "\n\r";  // the debug pages' line break

// The page the facade refers to, kept alive as long as the facade may.
std::shared_ptr<VeltoDebugMenu>& Page() {
  static std::shared_ptr<VeltoDebugMenu> page;
  return page;
}

void AppendGroup(std::string& text, SaveDataGroup& group) {
  // The entry lines hold each value in its stored (invariant) form.
  std::istringstream lines(group.Serialize());
  std::string line;
  std::string entries;
  int count = 0;
  while (std::getline(lines, line)) {
    std::string key;
    std::string value;
    const SaveDataGroup::ValueTypeData* type = nullptr;
    if (!SaveDataGroup::DeserializeEntry(line, key, type, value)) continue;
    if (key == SaveDataGroup::KEY_LIST_KEY) continue;  // the group's own list of its keys
    entries += std::string("\t") + key + " (" + SaveDataGroup::ValueTypeName(type ? type->_valueType : SaveDataGroup::EValueType::UNKNOWN) +
               "): " + value + NEW_LINE;
    ++count;
  }
  text += "Group: " + group._pGroupId() + " (" + std::to_string(count) + (count == 1 ? " key)" : " keys)") + NEW_LINE;
  text += entries;
}

}  // namespace

ENGINE_STATIC_RESET("SaveDataDebugMenu", [] { Page().reset(); });

std::string SaveDataDebugMenu::DebugText() {
  std::string text;
  if (const auto global = SaveDataFacade::_pGlobalGroup()) AppendGroup(text, *global);
  for (const auto& group : SaveDataFacade::_pNamedGroups())
    if (group) AppendGroup(text, *group);
  return text;
}

std::shared_ptr<VeltoDebugMenu> SaveDataDebugMenu::Create() {
  DebugPageDescription page;
  page.menuName = MENU_NAME;
  page.infoText = [] { return DebugText(); };
  page.addTextRefreshButton = true;
  Page() = DebugPageFactory::Build(page);
  SaveDataFacade::_pDebugMenu(Page().get());
  return Page();
}

namespace {
const bool offered = (DebugPageFactory::OfferRootPage(SaveDataDebugMenu::MENU_NAME, [] { return SaveDataDebugMenu::Create(); }), true);
}  // namespace

}  // namespace VeltoEngine::SaveData
