/*
 * Declares the AppsFlyer back-end, built on the base for inactive systems. It offers static access
 * to the one registered component, conversion data kept in player prefs and a structural check of
 * store receipts, while its tutorial and purchase senders do nothing.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "services/analytics/InactiveAnalyticsSystem.h"

namespace VeltoEngine::Analytics {

// Static members go through the registered instance, so what they return depends on whether a
// component is awake.
class AnalyticsSystem_AppsFlyer final : public InactiveAnalyticsSystem {
  ENGINE_TYPE(AnalyticsSystem_AppsFlyer, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[AnalyticsSystem_AppsFlyer] ";
  // Stored data is looked up under this text; changing it would leave values already saved on
  // devices unread.
  static constexpr const char* CONVERSION_DATA_KEY = "AnFcAF_CD";

  // NULL_ stands for no verdict; the underscore keeps it clear of the NULL macro.
  enum class EReceiptValidationResult { NULL_ = 0, VALID = 1, INVALID = 2, ERROR = 3 };
  using DOnReceiptValidationResult = std::function<void(EReceiptValidationResult result)>;
  struct ReceiptValidationRequest {
    std::string _productID, _price, _currency, _receipt;
    DOnReceiptValidationResult _onResult;
  };

  // With NONE the facade merges global data into the events it sends to a back-end, instead of
  // setting it separately.
  AnalyticsSystem_AppsFlyer() : InactiveAnalyticsSystem("AppsFlyer", EGlobalDataHandling::NONE, false) {}
  static AnalyticsSystem_AppsFlyer* _pInstance();
  static engine::Event<const std::string&>& _OnConversionDataReceived();

  std::string _pAndroidBundleId() const;
  static std::optional<std::string> _pConversionData();
  static void _pConversionData(const std::optional<std::string>& data);
  // The double-underscore pair reaches the stored value directly; the static pair above checks for
  // an instance and then calls it.
  std::optional<std::string> __pConversionData() const;
  void __pConversionData(const std::optional<std::string>& data);

  static void SendTutorialCompleteEvent() {}
  void SendPurchaseEvent(const std::string&, const std::string&, const std::string&) {}
  static std::map<std::string, std::string> CopyEventDataFrom(const AnalyticsData& eventData);
  // Examines a store receipt; onResult always hears a result: ERROR for a
  // receipt that does not hold what a signed purchase needs, NULL when it
  // does (nothing validates it here).
  void ValidateAndSendPurchaseEvent(const std::string& productID, const std::string& price,
                                    const std::string& currency, const std::string& receipt,
                                    DOnReceiptValidationResult onResult);
  static void ResetForTests();

  // Set in the scene; empty unless the build's data set them.
  std::string _googlePlayLicenseKey;
  std::string _appsFlyerKey;
  std::string _appleAppId;
  float _initWaitForConversionDataSecs = 0;
  bool _setCustomUserID = false;
  bool _useReceiptValidation = false;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Logs the reason itself whenever it returns ERROR, so callers need not.
  EReceiptValidationResult CheckReceipt(const std::string& receipt) const;

  bool _isValidatingReceipt = false;
  std::deque<ReceiptValidationRequest> _receiptValidationRequestQueue;
};

}  // namespace VeltoEngine::Analytics
