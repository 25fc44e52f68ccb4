#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/TypeInfo.h"

namespace engine::ui {
class Image;
class Sprite;
class Text;
}  // namespace engine::ui

namespace VeltoEngine {

// What something costs: an amount of soft or hard currency, a real-money
// product, or watching a rewarded video. A value, copied freely.
class PurchaseCost {
  ENGINE_STRUCT(PurchaseCost)

  static constexpr const char* LOG_TAG = "[PurchaseCost] ";
  enum class EType : int { NULL_ = 0, SOFT_CURRENCY = 1, HARD_CURRENCY = 2, REAL_CURRENCY = 3, REWARD_VIDEO_AD = 4 };

  PurchaseCost() = default;
  PurchaseCost(EType type, int amount, std::string realCurrencyPurchaseId = {}, std::string rewardAdPlacementId = {});

  // The all-empty cost.
  static const PurchaseCost& NULL_COST();

  EType _pType() const { return _type; }
  void _pType(EType type) { _type = type; }
  int _pHardSoftCurrencyAmount() const { return _hardSoftCurrencyAmount; }
  void _pHardSoftCurrencyAmount(int amount) { _hardSoftCurrencyAmount = amount; }
  const std::string& _pRealCurrencyPurchaseId() const { return _realCurrencyPurchaseId; }
  void _pRealCurrencyPurchaseId(std::string id) { _realCurrencyPurchaseId = std::move(id); }
  const std::string& _pRewardAdPlacementId() const { return _rewardAdPlacementId; }
  void _pRewardAdPlacementId(std::string id) { _rewardAdPlacementId = std::move(id); }

  // "NULL", "SOFT:n", "HARD:n", "REAL:id", "RVAD:id"; throws std::logic_error
  // "Unhandled type: NAME" for any other type (a misuse).
  std::string ToString() const;

  using SpriteSets = std::map<EType, std::vector<std::shared_ptr<const engine::ui::Sprite>>>;
  // Dresses a purchase button: each image gets the type's sprite of its
  // index and is shown only when it has one (a missing set or a set shorter
  // than the images means no sprite); the cost text shows the amount, a
  // fixed "$2.99" for real money, or rvAdText for a video. A missing text
  // component is skipped.
  static void SetupPurchaseButtonHelper(const std::vector<engine::ui::Image*>& buttonImages, const SpriteSets* buttonSprites,
                                        engine::ui::Text* costText, const PurchaseCost& cost,
                                        const std::optional<std::string>& rvAdText = std::nullopt);

  static const char* TypeName(EType type);

 private:
  EType _type = EType::NULL_;
  int _hardSoftCurrencyAmount = 0;
  std::string _realCurrencyPurchaseId;
  std::string _rewardAdPlacementId;
};

}  // namespace VeltoEngine
