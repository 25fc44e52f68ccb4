/*
 * Puts a message on the registered error screen and shows it, either through the static ShowError
 * or by itself once start-up ends with nothing on the main flow. Registration of screens
 * subscribes to the end of start-up, and the handler then builds its text and goes through the
 * same ShowError.
 */
#include "shell/screens/standard/ErrorScreen.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "foundation/singletons/Facades.h"
#include "shell/screens/ScreenFacade.h"
#include "shell/screens/ScreenFlow.h"
#include "shell/startup/InitialisationFacade.h"

ENGINE_REGISTER_TYPE(ErrorScreen) {
  t.Field("_messageLabel", &ErrorScreen::_messageLabel);
  t.Field("_showWhenStartupShowsNothing", &ErrorScreen::_showWhenStartupShowsNothing);
}

bool ErrorScreen::ShowError(const std::string& message) {
  ErrorScreen* screen = _pInstance();
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  if (!screen || !facade) {
    engine::Log::Error(std::string(LOG_TAG) + "ShowError: no error screen to show: " + message);
    return false;
  }
  // The text is set before the screen is shown, so it does not appear with an earlier message.
  screen->SetMessage(message);
  return facade->ShowScreen(screen, true, false);
}

void ErrorScreen::SetMessage(const std::string& message) {
  _message = message;
  if (_messageLabel) _messageLabel->SetText(message);
}

void ErrorScreen::OnNewScreensRegistered() {
  ScreenBaseProject::OnNewScreensRegistered();
  // _watchingStartup stops a second registration during the same start-up from adding a second
  // handler.
  if (!_showWhenStartupShowsNothing || _watchingStartup || !InitialisationFacade::_pExists()) return;
  InitialisationFacade* startup = InitialisationFacade::_pInstance();
  if (startup->_pHasFinished()) return;
  _watchingStartup = true;
  engine::Ref<ErrorScreen> self = this;
  startup->_pOnFinished().Add([self] {
    if (self) self->OnStartupFinished();
  });
}

void ErrorScreen::OnStartupFinished() {
  _watchingStartup = false;
  ScreenFacade* facade = Facades<ScreenFacade>::Instance();
  // A current screen means start-up led somewhere, so it is left in place.
  if (!facade || !facade->_pMainScreenFlow() || facade->_pMainScreenFlow()->_pCurrentScreen()) return;
  std::string message = STARTUP_FAILED_TEXT;
  if (InitialisationFacade::_pExists()) {
    const std::vector<std::string> stuck = InitialisationFacade::_pInstance()->UnfinishedJobNames();
    if (!stuck.empty()) {
      message += "\nUnfinished:";
      // With jobs A and B unfinished, the second line reads "Unfinished: A B".
      for (const std::string& name : stuck) message += " " + name;
    }
  }
  engine::Log::Error(std::string(LOG_TAG) + message);
  ShowError(message);
}
