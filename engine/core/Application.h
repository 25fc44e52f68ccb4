#pragma once

#include <string>

#include "engine/core/Event.h"

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer, LinuxEditor };

// The running application: its lifecycle events (pause, resume, focus,
// quit), the quit request from the window or a signal, and global settings.
class Application {
 public:
  static bool isPlaying() { return true; }
  static bool isEditor() { return false; }
  static RuntimePlatform platform();
  static const std::string& identifier();  // the application id
  static const std::string& version();

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Pauses or resumes: behaviours get OnApplicationPause, then the event runs.
  static void SetPaused(bool paused);
  static bool isPaused();
  static void SetFocused(bool focused);
  // Raises the quit notifications once: OnApplicationQuit, then `quitting`.
  static void NotifyQuit();
  static bool hasQuit();

  // Asks the main loop to end (Ctrl-C, SIGTERM, window close, Quit()).
  static void RequestQuit(const char* reason = "quit requested");
  static bool quitRequested();
  // Why the quit was asked for ("SIGTERM", "SIGINT", "SIGHUP", "window closed", ...).
  static std::string quitReason();
  // SIGINT, SIGTERM and SIGHUP ask the main loop to quit instead of killing
  // the process; SIGPIPE is ignored.
  static void InstallSignalHandlers();

  static Event<bool>& pauseChanged();
  static Event<bool>& focusChanged();
  static Event<>& quitting();

  static void Reset();
};

}  // namespace engine
