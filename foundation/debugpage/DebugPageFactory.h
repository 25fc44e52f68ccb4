#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A page of the debug menu; the debug tools define it.
class VeltoDebugMenu;

namespace VeltoEngine {

// One button of a described page: a fixed or computed text and an action.
struct DebugPageButtonDescription {
  std::string text;
  std::function<std::string()> getText;  // wins over `text` when set
  std::function<void()> onPress;
};

// A debug page as the layers beneath the debug tools describe it: a title,
// an information text (nothing shows no text), whether it refreshes after
// every draw, an optional "Refresh Info" button, and buttons after the
// back button.
struct DebugPageDescription {
  std::string menuName;
  bool continuouslyRefreshInfoText = false;
  std::function<std::optional<std::string>()> infoText;
  bool addTextRefreshButton = false;
  std::vector<DebugPageButtonDescription> buttons;
};

// Lets the layers beneath the debug tools build debug pages without
// depending on them: the debug tools install the builder when the program
// starts, and a program without them builds no pages. Layers may also offer
// pages for the debug menu's main page, which the menu asks for when it
// builds its pages.
class DebugPageFactory {
 public:
  using DBuild = std::function<std::shared_ptr<VeltoDebugMenu>(const DebugPageDescription& description)>;
  using DOfferPage = std::function<std::shared_ptr<VeltoDebugMenu>()>;

  static void SetBuilder(DBuild build);
  static bool _pHasBuilder();
  // The page, or none when no debug tools are in the program.
  static std::shared_ptr<VeltoDebugMenu> Build(const DebugPageDescription& description);

  // A page the menu lists on its main page under `menuName`; one offer per name.
  static void OfferRootPage(const std::string& menuName, DOfferPage offer);
  struct RootPageOffer {
    std::string menuName;
    DOfferPage offer;
  };
  static const std::vector<RootPageOffer>& _pRootPageOffers();
};

}  // namespace VeltoEngine
