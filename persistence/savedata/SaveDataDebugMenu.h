#pragma once

#include <memory>
#include <string>

class VeltoDebugMenu;

namespace VeltoEngine::SaveData {

// The save data's debug page, "SAVE DATA": every group (the global one,
// then the named ones in the order they were made) with its keys, each key's
// value type and value, re-read at every opening and on "Refresh Info".
// The debug menu lists it on its main page; SaveDataFacade::_pDebugMenu
// refers to it once it has been built.
class SaveDataDebugMenu {
 public:
  static constexpr const char* MENU_NAME = "SAVE DATA";

  // The page's text now.
  static std::string DebugText();
  // Builds the page (none without the debug tools) and makes it the facade's.
  static std::shared_ptr<VeltoDebugMenu> Create();
};

}  // namespace VeltoEngine::SaveData
