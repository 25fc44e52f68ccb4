/*
 * Shows one log entry in a popup and passes the outcome back through callbacks. Awake makes the
 * component the single registered instance and connects its buttons, Show stores the entry with
 * its two callbacks and reveals the root, and Close reports the result, hides the root and signals
 * that it has closed. The stored condition and stack trace outlast Close and also feed the copy
 * panel. Widget references may be empty: the helpers skip what does not resolve.
 */
#include "debug/popup/DebugLogPopup.h"

#include "engine/core/StaticReset.h"

using VeltoEngine::DebugTools::DebugLogPopup;

ENGINE_REGISTER_TYPE(VeltoEngine::DebugTools::DebugLogPopup) {
  t.Field("_popupRoot", &DebugLogPopup::_popupRoot);
  t.Field("_typeBadge_Warning", &DebugLogPopup::_typeBadge_Warning);
  t.Field("_typeBadge_Error", &DebugLogPopup::_typeBadge_Error);
  t.Field("_typeBadge_Assert", &DebugLogPopup::_typeBadge_Assert);
  t.Field("_typeBadge_Exception", &DebugLogPopup::_typeBadge_Exception);
  t.Field("_conditionText", &DebugLogPopup::_conditionText);
  t.Field("_stackTraceText", &DebugLogPopup::_stackTraceText);
  t.Field("_countText", &DebugLogPopup::_countText);
  t.Field("_copyTextRoot", &DebugLogPopup::_copyTextRoot);
  t.Field("_copyText", &DebugLogPopup::_copyText);
  t.Field("_okButton", &DebugLogPopup::_okButton);
  t.Field("_silenceButton", &DebugLogPopup::_silenceButton);
  t.Field("_silenceAllButton", &DebugLogPopup::_silenceAllButton);
  t.Field("_copyButton", &DebugLogPopup::_copyButton);
  t.Field("_copyCloseButton", &DebugLogPopup::_copyCloseButton);
  t.Method("OnOkButtonPressed", &DebugLogPopup::OnOkButtonPressed);
  t.Method("OnSilenceButtonPressed", &DebugLogPopup::OnSilenceButtonPressed);
  t.Method("OnSilenceAllButtonPressed", &DebugLogPopup::OnSilenceAllButtonPressed);
  t.Method("OnCopyText", &DebugLogPopup::OnCopyText);
  t.Method("OnCopyTextClose", &DebugLogPopup::OnCopyTextClose);
}

namespace VeltoEngine::DebugTools {

namespace {
// The static is built on first use, so it is ready whichever source file asks for it first.
engine::Ref<DebugLogPopup>& Instance() {
  static engine::Ref<DebugLogPopup> instance;
  return instance;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

void SetText(const engine::Ref<engine::ui::Text>& text, std::string value) {
  if (engine::ui::Text* t = text.Get()) t->SetText(std::move(value));
}
}  // namespace

DebugLogPopup* DebugLogPopup::_pInstance() { return Instance().Get(); }

void DebugLogPopup::Awake() {
  // A second popup gives way to the live one. It returns before _registered is set, the flag
  // OnDestroy checks before it clears anything.
  if (Instance().Get() != nullptr && Instance().Get() != this) {
    engine::Destroy(this);
    return;
  }
  Instance() = this;
  _registered = true;
  DebugLogPopupController::_pPopup(this);
  if (engine::ui::Button* b = _okButton.Get()) b->onClick().Add(this, [this] { OnOkButtonPressed(); });
  if (engine::ui::Button* b = _silenceButton.Get()) b->onClick().Add(this, [this] { OnSilenceButtonPressed(); });
  if (engine::ui::Button* b = _silenceAllButton.Get())
    b->onClick().Add(this, [this] { OnSilenceAllButtonPressed(); });
  if (engine::ui::Button* b = _copyButton.Get()) b->onClick().Add(this, [this] { OnCopyText(); });
  if (engine::ui::Button* b = _copyCloseButton.Get()) b->onClick().Add(this, [this] { OnCopyTextClose(); });
}

void DebugLogPopup::OnDestroy() {
  if (!_registered) return;
  // Both registrations are cleared only where they still point to this popup, so another one
  // registered in the meantime keeps its place.
  if (Instance().Get() == this) Instance() = nullptr;
  if (DebugLogPopupController::_pPopup() == this) DebugLogPopupController::_pPopup(nullptr);
  _registered = false;
}

bool DebugLogPopup::_pIsShowing() const {
  const engine::GameObject* root = _popupRoot.Get();
  // Without a root the popup counts as not showing, even after Show has stored an entry.
  return root != nullptr && root->activeSelf();
}

void DebugLogPopup::Show(const std::string& condition, const std::string& stackTrace, engine::LogType logType,
                         int32_t logCount, DebugLogPopupController::DOnPopupResult onResult,
                         std::function<void()> onClosed) {
  // State first: the calls out below may log, which re-enters the controller.
  _condition = condition;
  _stackTrace = stackTrace;
  _onResult = std::move(onResult);
  _onClosed = std::move(onClosed);
  SetText(_conditionText, condition);
  SetText(_stackTraceText, stackTrace);
  // Every badge is set on or off, so one left over from the previous entry goes out. A log type
  // other than these four lights none.
  SetActive(_typeBadge_Warning, logType == engine::LogType::Warning);
  SetActive(_typeBadge_Error, logType == engine::LogType::Error);
  SetActive(_typeBadge_Assert, logType == engine::LogType::Assert);
  SetActive(_typeBadge_Exception, logType == engine::LogType::Exception);
  SetText(_countText, std::to_string(logCount));
  // Comes last so that the texts and badges are already in place when the popup appears.
  SetActive(_popupRoot, true);
}

void DebugLogPopup::UpdateLogCount(int32_t logCount) { SetText(_countText, std::to_string(logCount)); }

void DebugLogPopup::Close(DebugLogPopupController::EPopupResult result) {
  // Both callbacks are moved out and the members cleared before either runs, so a Close called
  // from inside a callback does not run them again. The explicit nullptr matters because a
  // moved-from std::function is left in an unspecified state.
  auto onResult = std::move(_onResult);
  auto onClosed = std::move(_onClosed);
  _onResult = nullptr;
  _onClosed = nullptr;
  // The result goes out while the root has not yet been hidden here; onClosed runs after the
  // hiding.
  if (onResult) onResult(result);
  SetActive(_popupRoot, false);
  if (onClosed) onClosed();
}

void DebugLogPopup::OnCopyText() {
  // Both the panel and its text are required, so the panel is not opened without a text to fill.
  // The entry is only put on screen here; this method does not write to the clipboard.
  if (_copyTextRoot.Get() == nullptr || _copyText.Get() == nullptr) return;
  SetText(_copyText, _condition + "\n\n" + _stackTrace);
  SetActive(_copyTextRoot, true);
}

void DebugLogPopup::OnCopyTextClose() { SetActive(_copyTextRoot, false); }

}  // namespace VeltoEngine::DebugTools
