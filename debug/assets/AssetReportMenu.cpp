/*
 * Registers a builder for this page with the menu manager and fills the page with buttons that do
 * their work when pressed. The handlers put their outcome in the page's information text, except
 * for saving a snapshot, which shows in that button's own label.
 */
#include "debug/assets/AssetReportMenu.h"

#include <chrono>
#include <string>

#include "debug/assets/AssetLogger.h"
#include "debug/assets/AssetReportFile.h"
#include "debug/menu/VeltoDebugMenuButton.h"
#include "debug/menu/VeltoDebugMenuManager.h"
#include "engine/content/LoadedAssets.h"
#include "engine/gui/Gui.h"

using VeltoEngine::AssetLogger;
namespace AssetReportFile = VeltoEngine::AssetReportFile;

namespace {
// The comma expression makes the registration a side effect of initialising this constant, whose
// value is then just true.
const bool sBuilderSet =
    (VeltoDebugMenuManager::SetBuiltInPageBuilder(VeltoDebugMenuManager::ASSET_REPORT_MENU_NAME, &AssetReportMenu::Create),
     true);

using DOnPress = VeltoDebugMenuButton::DOnPress;
using DGetText = VeltoDebugMenuButton::DGetText;
}  // namespace

AssetReportMenu::AssetReportMenu() : VeltoDebugMenu(VeltoDebugMenuManager::ASSET_REPORT_MENU_NAME) {
  (void)sBuilderSet;
  // The handlers hold a plain this, so no button may be pressed after its page is destroyed.
  AddButton(std::make_shared<VeltoDebugMenuButton>(this, std::string("Show asset report"), DOnPress([this] {
    _pInfoText(AssetLogger::CreateSnapshot()->ToString());
  })));
  AddButton(std::make_shared<VeltoDebugMenuButton>(this, std::string("Save asset report to file"), DOnPress([this] {
    _pInfoText(AssetReportFile::Message(AssetReportFile::SaveReport(std::chrono::system_clock::now())));
  })));
  AddButton(std::make_shared<VeltoDebugMenuButton>(this, std::string("Unload unused assets"), DOnPress([this] {
    // The engine's unloading is synchronous, so the second count sees its result.
    const int before = engine::LoadedAssets::CountAll();
    engine::LoadedAssets::UnloadUnused();
    const int after = engine::LoadedAssets::CountAll();
    _pInfoText("Assets unloaded: " + std::to_string(before - after));
  })));
  // Slots are shown from 1 but stored from 0: "Save snapshot 1" fills slot 0.
  for (int n = 1; n <= SNAPSHOT_SLOTS; ++n) {
    const int slot = n - 1;
    // The label is a function so that it can add the time once the slot is filled. n and slot are
    // captured by value because both are gone by the time it runs.
    AddButton(std::make_shared<VeltoDebugMenuButton>(
        this, DGetText([n, slot] {
          std::string text = "Save snapshot " + std::to_string(n);
          if (const auto saved = AssetLogger::GetSavedSnapshot(slot))
            text += "\n" + AssetReportFile::DefaultDateTimeText(saved->_timeStamp);
          return text;
        }),
        DOnPress([slot] { AssetLogger::SaveSnapshot(slot); })));
    AddButton(std::make_shared<VeltoDebugMenuButton>(
        this, "Diff with snapshot " + std::to_string(n), DOnPress([this, slot] {
          const auto diff = AssetLogger::GetDiffWithSavedSnapshot(slot);
          // The explicit optional gives both branches one type; nullopt is passed when there is no
          // difference to show.
          _pInfoText(diff ? std::optional<std::string>(diff->ToString(true)) : std::nullopt);
        })));
  }
}

void AssetReportMenu::DrawInfoText() {
  VeltoDebugMenuManager* manager = VeltoDebugMenuManager::_pInstance();
  if (!manager) return;
  // The manager's style, with the colour tags of difference reports read as markup.
  const engine::gui::GuiStyle plain = manager->_infoTextStyle;
  manager->_infoTextStyle.richText = true;
  VeltoDebugMenu::DrawInfoText();
  // The style belongs to the manager, so it is put back whole once this page has drawn.
  manager->_infoTextStyle = plain;
}
