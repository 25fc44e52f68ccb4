#pragma once

#include <functional>
#include <string>

#include "debug/popup/DebugLogPopupController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace VeltoEngine::DebugTools {

// The error popup's view, in the UI toolkit: the message, its stack trace,
// a badge for its kind, the repeat count, and OK / Silence / Silence all.
// It registers itself with the controller when created; a second view
// destroys itself. The copy panel shows the message and stack trace as
// one text (condition, an empty line, the trace).
class DebugLogPopup : public engine::Behaviour, public DebugLogPopupController::IPopup {
  ENGINE_TYPE(DebugLogPopup, engine::Behaviour)

 public:
  static DebugLogPopup* _pInstance();

  bool _pIsShowing() const override;
  void Show(const std::string& condition, const std::string& stackTrace, engine::LogType logType, int32_t logCount,
            DebugLogPopupController::DOnPopupResult onResult, std::function<void()> onClosed) override;
  void UpdateLogCount(int32_t logCount) override;

  // Bound to the popup's buttons.
  void OnOkButtonPressed() { Close(DebugLogPopupController::EPopupResult::DO_SHOWING_THIS); }
  void OnSilenceButtonPressed() { Close(DebugLogPopupController::EPopupResult::DONT_SHOWING_THIS); }
  void OnSilenceAllButtonPressed() { Close(DebugLogPopupController::EPopupResult::DONT_SHOWING_ANY); }
  void OnCopyText();
  void OnCopyTextClose();

  // Template data.
  engine::Ref<engine::GameObject> _popupRoot;
  engine::Ref<engine::GameObject> _typeBadge_Warning;
  engine::Ref<engine::GameObject> _typeBadge_Error;
  engine::Ref<engine::GameObject> _typeBadge_Assert;
  engine::Ref<engine::GameObject> _typeBadge_Exception;
  engine::Ref<engine::ui::Text> _conditionText;
  engine::Ref<engine::ui::Text> _stackTraceText;
  engine::Ref<engine::ui::Text> _countText;
  engine::Ref<engine::GameObject> _copyTextRoot;
  engine::Ref<engine::ui::Text> _copyText;
  engine::Ref<engine::ui::Button> _okButton;
  engine::Ref<engine::ui::Button> _silenceButton;
  engine::Ref<engine::ui::Button> _silenceAllButton;
  engine::Ref<engine::ui::Button> _copyButton;
  engine::Ref<engine::ui::Button> _copyCloseButton;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Close(DebugLogPopupController::EPopupResult result);
  DebugLogPopupController::DOnPopupResult _onResult;
  std::function<void()> _onClosed;
  std::string _condition;
  std::string _stackTrace;
  bool _registered = false;
};

}  // namespace VeltoEngine::DebugTools
