#pragma once

#include <string>

#include "shell/screens/ScreenBaseProject.h"

namespace engine::ui {
class Text;
}

// A plain screen that tells the player that something went wrong, with the
// message given. When start-up ends (or is given up on) and the main flow
// shows no screen, it shows itself with the names of the jobs that did not
// finish, so that the player never stays on an empty or loading screen.
class ErrorScreen : public ScreenBaseProject<ErrorScreen> {
  ENGINE_TYPE(ErrorScreen, ScreenBaseProject<ErrorScreen>)

 public:
  static constexpr const char* LOG_TAG = "[ErrorScreen] ";
  static constexpr const char* STARTUP_FAILED_TEXT = "The game could not start.";

  // Shows the registered error screen on the main flow (clearing the
  // history); false (logged) when there is none.
  static bool ShowError(const std::string& message);
  const std::string& _pMessage() const { return _message; }

  void OnNewScreensRegistered() override;

 private:
  void SetMessage(const std::string& message);
  void OnStartupFinished();

  engine::Ref<engine::ui::Text> _messageLabel;
  bool _showWhenStartupShowsNothing = true;
  std::string _message;
  bool _watchingStartup = false;
};
