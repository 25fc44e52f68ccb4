#pragma once

#include <memory>

#include "debug/menu/VeltoDebugMenu.h"

// The page "ASSET REPORT": shows a report of the loaded assets, saves one to
// a file in the data folder, unloads unused assets, and fills and compares
// three snapshot slots. Difference reports carry colour tags, so the
// information text is drawn as rich text.
class AssetReportMenu : public VeltoDebugMenu {
 public:
  static constexpr int SNAPSHOT_SLOTS = 3;

  AssetReportMenu();
  static std::shared_ptr<VeltoDebugMenu> Create() { return std::make_shared<AssetReportMenu>(); }

 protected:
  void DrawInfoText() override;
};
