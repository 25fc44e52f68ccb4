/*
 * Holds a price as a type plus the one value that type uses, and renders it as a short tag or onto
 * a button. The type selects which field is read; the others are ignored, and nothing checks that
 * they are empty. ToString throws on a type it does not know, whereas the button helper logs an
 * error and blanks the text.
 */
#include "shell/screens/PurchaseCost.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace VeltoEngine {

// The enumerator has a trailing underscore because NULL is a standard macro; the registered name
// goes without it.
ENGINE_REGISTER_ENUM(PurchaseCost::EType, {{"NULL", PurchaseCost::EType::NULL_},
                                           {"SOFT_CURRENCY", PurchaseCost::EType::SOFT_CURRENCY},
                                           {"HARD_CURRENCY", PurchaseCost::EType::HARD_CURRENCY},
                                           {"REAL_CURRENCY", PurchaseCost::EType::REAL_CURRENCY},
                                           {"REWARD_VIDEO_AD", PurchaseCost::EType::REWARD_VIDEO_AD}});

ENGINE_REGISTER_STRUCT(PurchaseCost) {
  t.Field("_type", &PurchaseCost::_type);
  t.Field("_hardSoftCurrencyAmount", &PurchaseCost::_hardSoftCurrencyAmount);
  t.Field("_realCurrencyPurchaseId", &PurchaseCost::_realCurrencyPurchaseId);
  t.Field("_rewardAdPlacementId", &PurchaseCost::_rewardAdPlacementId);
}

// The strings are taken by value and moved, so a caller passing temporaries pays for no copy.
PurchaseCost::PurchaseCost(EType type, int amount, std::string realCurrencyPurchaseId, std::string rewardAdPlacementId)
    : _type(type),
      _hardSoftCurrencyAmount(amount),
      _realCurrencyPurchaseId(std::move(realCurrencyPurchaseId)),
      _rewardAdPlacementId(std::move(rewardAdPlacementId)) {}

const PurchaseCost& PurchaseCost::NULL_COST() {
  // One shared instance, built on first use, so returning a reference to it is valid for the life
  // of the process.
  static const PurchaseCost none;
  return none;
}

const char* PurchaseCost::TypeName(EType type) {
  switch (type) {
    case EType::NULL_: return "NULL";
    case EType::SOFT_CURRENCY: return "SOFT_CURRENCY";
    case EType::HARD_CURRENCY: return "HARD_CURRENCY";
    case EType::REAL_CURRENCY: return "REAL_CURRENCY";
    case EType::REWARD_VIDEO_AD: return "REWARD_VIDEO_AD";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "UNKNOWN";
}

std::string PurchaseCost::ToString() const {
  switch (_type) {
    case EType::NULL_: return "NULL";
    case EType::SOFT_CURRENCY: return "SOFT:" + std::to_string(_hardSoftCurrencyAmount);
    case EType::HARD_CURRENCY: return "HARD:" + std::to_string(_hardSoftCurrencyAmount);
    case EType::REAL_CURRENCY: return "REAL:" + _realCurrencyPurchaseId;
    case EType::REWARD_VIDEO_AD: return "RVAD:" + _rewardAdPlacementId;
  }
  // For a value outside the enum the message reads "Unhandled type: UNKNOWN".
  throw std::logic_error(std::string("Unhandled type: ") + TypeName(_type));
}

void PurchaseCost::SetupPurchaseButtonHelper(const std::vector<engine::ui::Image*>& buttonImages,
                                             const SpriteSets* buttonSprites, engine::ui::Text* costText,
                                             const PurchaseCost& cost, const std::optional<std::string>& rvAdText) {
  if (!buttonImages.empty()) {
    // Stays null when no sets are given or this type has no entry, which then hides every present
    // image.
    const std::vector<std::shared_ptr<const engine::ui::Sprite>>* sprites = nullptr;
    if (buttonSprites) {
      auto it = buttonSprites->find(cost._type);
      if (it != buttonSprites->end()) sprites = &it->second;
    }
    for (size_t i = 0; i < buttonImages.size(); ++i) {
      engine::ui::Image* image = buttonImages[i];
      // A missing image is skipped but still uses up its index, so later images keep their own
      // sprites.
      if (!engine::IsPresent(image)) continue;
      // With three images and two sprites, the third image gets null and is disabled, which also
      // clears a sprite left from an earlier setup.
      image->SetSprite(sprites && i < sprites->size() ? (*sprites)[i] : nullptr);
      image->SetEnabled(image->sprite() != nullptr);
    }
  }
  std::optional<std::string> text;
  switch (cost._type) {
    case EType::SOFT_CURRENCY:
    case EType::HARD_CURRENCY: text = std::to_string(cost._hardSoftCurrencyAmount); break;
    case EType::REAL_CURRENCY: text = "$2.99"; break;
    // May be empty, in which case the label is blanked below.
    case EType::REWARD_VIDEO_AD: text = rvAdText; break;
    // The NULL type lands here too: a button is expected to have a real cost.
    default:
      engine::Log::Error(std::string(LOG_TAG) + "SetupPurchaseButtonHelper: Unexpected cost type: " + TypeName(cost._type));
      break;
  }
  // Written even when no text was chosen, so a reused button does not keep its previous price.
  if (engine::IsPresent(costText)) costText->SetText(text.value_or(""));
}

}  // namespace VeltoEngine
