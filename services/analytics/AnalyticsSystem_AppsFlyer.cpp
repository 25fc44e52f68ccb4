/*
 * Keeps the registered AppsFlyer component, its stored conversion data and its check of purchase
 * receipts. Static accessors find the component through one registration made in Awake and given
 * up in OnDestroy, while the conversion data itself sits in process-wide state backed by player
 * prefs. ValidateAndSendPurchaseEvent passes a receipt to CheckReceipt, which unpacks two layers
 * of JSON and logs the first thing that does not fit.
 */
#include "services/analytics/AnalyticsSystem_AppsFlyer.h"

#include <nlohmann/json.hpp>

#include "engine/core/StaticReset.h"
#include "foundation/build/QuillBuildInfo.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/prefs/PlayerPrefsValue.h"
#include "services/analytics/OtherAnalyticsSystems.h"

using VeltoEngine::Analytics::AnalyticsSystem_AppsFlyer;

ENGINE_REGISTER_TYPE(AnalyticsSystem_AppsFlyer) {
  t.Field("_googlePlayLicenseKey", &AnalyticsSystem_AppsFlyer::_googlePlayLicenseKey);
  t.Field("_appsFlyerKey", &AnalyticsSystem_AppsFlyer::_appsFlyerKey);
  t.Field("_appleAppId", &AnalyticsSystem_AppsFlyer::_appleAppId);
  t.Field("_initWaitForConversionDataSecs", &AnalyticsSystem_AppsFlyer::_initWaitForConversionDataSecs);
  t.Field("_setCustomUserID", &AnalyticsSystem_AppsFlyer::_setCustomUserID);
  t.Field("_useReceiptValidation", &AnalyticsSystem_AppsFlyer::_useReceiptValidation);
}

namespace VeltoEngine::Analytics {

namespace {

// Shared by the whole process, so listeners and the conversion data value do not depend on a
// particular component being alive.
struct State {
  SingleRegistration<AnalyticsSystem_AppsFlyer> registration;
  engine::Event<const std::string&> onConversionDataReceived;
  PlayerPrefsValue<std::optional<std::string>> conversionData{AnalyticsSystem_AppsFlyer::CONVERSION_DATA_KEY,
                                                              &PlayerPrefsUtils::GetString,
                                                              &PlayerPrefsUtils::SetString, std::nullopt, true};
};

State& S() {
  static State state;
  return state;
}

void Error(const std::string& message) {
  engine::Log::Error(std::string(AnalyticsSystem_AppsFlyer::LOG_TAG) + "ValidateAndSendPurchaseEvent: " + message);
}

// Gives null both for a missing member and for one that is not text, so callers need a single
// test. The pointer leads into the given object and is valid only as long as that object is.
const nlohmann::json* TextMember(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

ENGINE_STATIC_RESET("AnalyticsSystem_AppsFlyer", [] { AnalyticsSystem_AppsFlyer::ResetForTests(); });

void AnalyticsSystem_AppsFlyer::ResetForTests() { S() = State{}; }

AnalyticsSystem_AppsFlyer* AnalyticsSystem_AppsFlyer::_pInstance() { return S().registration.Get(); }
void AnalyticsSystem_AppsFlyer::Awake() { S().registration.Register(this, LOG_TAG); }
void AnalyticsSystem_AppsFlyer::OnDestroy() { S().registration.Unregister(this); }

engine::Event<const std::string&>& AnalyticsSystem_AppsFlyer::_OnConversionDataReceived() {
  return S().onConversionDataReceived;
}

std::string AnalyticsSystem_AppsFlyer::_pAndroidBundleId() const { return QuillBuildInfo::_pBundleId(); }

// Without a registered component this reads as no data, even if a value is stored.
std::optional<std::string> AnalyticsSystem_AppsFlyer::_pConversionData() {
  const AnalyticsSystem_AppsFlyer* instance = _pInstance();
  return instance ? instance->__pConversionData() : std::nullopt;
}

void AnalyticsSystem_AppsFlyer::_pConversionData(const std::optional<std::string>& data) {
  // Without a registered component the new data is dropped, not stored.
  if (AnalyticsSystem_AppsFlyer* instance = _pInstance()) instance->__pConversionData(data);
}

std::optional<std::string> AnalyticsSystem_AppsFlyer::__pConversionData() const {
  return S().conversionData._pValue();
}

void AnalyticsSystem_AppsFlyer::__pConversionData(const std::optional<std::string>& data) {
  S().conversionData._pValue(data);
}

// The result is a std::map, so entries come out sorted by key and not in the order they were
// added.
std::map<std::string, std::string> AnalyticsSystem_AppsFlyer::CopyEventDataFrom(const AnalyticsData& eventData) {
  return CopyEventDataAsText(eventData);
}

// The receipt is JSON whose "Payload" member is itself JSON in text form, holding "json" and
// "signature" as text. For example, a "Payload" given as a nested object fails at the second step,
// and a payload of {"json": "x"} fails for want of a signature. ERROR means that a step failed;
// NULL_ means only that the expected parts are present, not that the purchase is valid.
AnalyticsSystem_AppsFlyer::EReceiptValidationResult AnalyticsSystem_AppsFlyer::CheckReceipt(
    const std::string& receipt) const {
  // The receipt is outside input: parsed without exceptions, every member
  // checked for its kind.
  const nlohmann::json outer = nlohmann::json::parse(receipt, nullptr, false);
  // With exceptions off, malformed text parses to a discarded value, which is not an object, so
  // this one test covers both broken JSON and JSON of another kind.
  if (!outer.is_object()) {
    Error("Unexpected receipt JSON: " + receipt);
    return EReceiptValidationResult::ERROR;
  }
  const nlohmann::json* payloadText = TextMember(outer, "Payload");
  if (!payloadText) {
    Error("Failed to find payload data: " + receipt);
    return EReceiptValidationResult::ERROR;
  }
  const std::string payload = payloadText->get<std::string>();
  const nlohmann::json inner = nlohmann::json::parse(payload, nullptr, false);
  if (!inner.is_object()) {
    Error("Unexpected payload JSON: " + payload);
    return EReceiptValidationResult::ERROR;
  }
  if (!TextMember(inner, "json")) {
    Error("Failed to find purchase data: " + payload);
    return EReceiptValidationResult::ERROR;
  }
  if (!TextMember(inner, "signature")) {
    Error("Failed to find signature: " + receipt);
    return EReceiptValidationResult::ERROR;
  }
  // Tested last, so a malformed receipt is logged as such even when no key is set.
  if (_googlePlayLicenseKey.empty()) {
    Error("No Google Play License Key");
    return EReceiptValidationResult::ERROR;
  }
  return EReceiptValidationResult::NULL_;
}

// Only the receipt decides the outcome; product, price and currency play no part in the check.
void AnalyticsSystem_AppsFlyer::ValidateAndSendPurchaseEvent(const std::string& productID, const std::string& price,
                                                             const std::string& currency, const std::string& receipt,
                                                             DOnReceiptValidationResult onResult) {
  if (_isValidatingReceipt) {
    _receiptValidationRequestQueue.push_back({productID, price, currency, receipt, std::move(onResult)});
    return;
  }
  // A receipt that passes every check ends here: nothing is reported, and
  // the caller hears nothing.
  if (CheckReceipt(receipt) != EReceiptValidationResult::ERROR) return;
  // The callback may be empty. It runs inside this call, so the caller must be ready for the
  // result before the method returns.
  if (onResult) onResult(EReceiptValidationResult::ERROR);
  if (!_receiptValidationRequestQueue.empty() && !_isValidatingReceipt) {
    ReceiptValidationRequest next = std::move(_receiptValidationRequestQueue.front());
    _receiptValidationRequestQueue.pop_front();
    ValidateAndSendPurchaseEvent(next._productID, next._price, next._currency, next._receipt,
                                 std::move(next._onResult));
  }
}

}  // namespace VeltoEngine::Analytics
