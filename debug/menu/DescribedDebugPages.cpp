// Builds the debug pages that the layers beneath the debug tools describe
// (the shared switches' pages, the save-data page), installed as the program
// starts.
#include <memory>

#include "debug/menu/VeltoDebugMenu.h"
#include "debug/menu/VeltoDebugMenuButton.h"
#include "foundation/debugpage/DebugPageFactory.h"

namespace {

std::shared_ptr<VeltoDebugMenu> BuildDescribedPage(const VeltoEngine::DebugPageDescription& d) {
  auto page = std::make_shared<VeltoDebugMenu>(d.menuName, d.continuouslyRefreshInfoText);
  if (d.infoText) page->AddInfoTextFunction(d.infoText, d.addTextRefreshButton);
  for (const VeltoEngine::DebugPageButtonDescription& b : d.buttons) {
    if (b.getText) {
      page->AddButton(std::make_shared<VeltoDebugMenuButton>(page.get(), VeltoDebugMenuButton::DGetText(b.getText),
                                                             VeltoDebugMenuButton::DOnPress(b.onPress)));
    } else {
      page->AddButton(std::make_shared<VeltoDebugMenuButton>(page.get(), b.text, VeltoDebugMenuButton::DOnPress(b.onPress)));
    }
  }
  return page;
}

const bool installed = (VeltoEngine::DebugPageFactory::SetBuilder(&BuildDescribedPage), true);

}  // namespace
