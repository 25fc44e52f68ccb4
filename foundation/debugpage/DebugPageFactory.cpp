#include "foundation/debugpage/DebugPageFactory.h"

#include <algorithm>

namespace VeltoEngine {

// The builder and the offers are part of the program, set as it starts;
// they are not static state that tests reset.
namespace {
DebugPageFactory::DBuild& Builder() {
  static DebugPageFactory::DBuild build;
  return build;
}
std::vector<DebugPageFactory::RootPageOffer>& Offers() {
  static std::vector<DebugPageFactory::RootPageOffer> offers;
  return offers;
}
}  // namespace

void DebugPageFactory::SetBuilder(DBuild build) { Builder() = std::move(build); }

bool DebugPageFactory::_pHasBuilder() { return static_cast<bool>(Builder()); }

std::shared_ptr<VeltoDebugMenu> DebugPageFactory::Build(const DebugPageDescription& description) {
  return Builder() ? Builder()(description) : nullptr;
}

void DebugPageFactory::OfferRootPage(const std::string& menuName, DOfferPage offer) {
  auto& offers = Offers();
  auto it = std::find_if(offers.begin(), offers.end(), [&](const RootPageOffer& o) { return o.menuName == menuName; });
  if (it != offers.end()) {
    it->offer = std::move(offer);
  } else {
    offers.push_back({menuName, std::move(offer)});
  }
}

const std::vector<DebugPageFactory::RootPageOffer>& DebugPageFactory::_pRootPageOffers() { return Offers(); }

}  // namespace VeltoEngine
