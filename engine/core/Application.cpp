/*
 * Holds the application's state in file-level variables and turns changes to it into
 * notifications. Pause, focus and quit reach the behaviours through Lifecycle first, then the
 * event's handlers. A quit begins as a request, from code or a signal, that only records flags and
 * a reason; the notifications go out when NotifyQuit is called.
 */
#include "engine/core/Application.h"

#include <atomic>
#include <csignal>

#include "engine/core/Lifecycle.h"

namespace engine {

namespace {
// Atomic because the signal handler writes it, possibly in the middle of other code.
std::atomic<bool> sQuitRequested{false};
std::atomic<int> sQuitSignal{0};
std::string sQuitReason;
bool sPaused = false;
bool sFocused = true;
bool sHasQuit = false;
int sTargetFrameRate = -1;

struct Events {
  Event<bool> pause;
  Event<bool> focus;
  Event<> quit;
};
Events& E() {
  static Events events;
  return events;
}

// Only stores to atomics, since little else is allowed inside a signal handler. The signal number
// goes first, so whoever sees the request also finds its cause.
extern "C" void HandleQuitSignal(int signal) {
  sQuitSignal.store(signal);
  sQuitRequested.store(true);
}
}  // namespace

RuntimePlatform Application::platform() { return RuntimePlatform::LinuxPlayer; }

const std::string& Application::identifier() {
  static const std::string id = "com.studio.warehouse";
  return id;
}

const std::string& Application::version() {
  static const std::string v = "1.0.0";
  return v;
}

int Application::targetFrameRate() { return sTargetFrameRate; }
void Application::SetTargetFrameRate(int fps) { sTargetFrameRate = fps; }

void Application::SetPaused(bool paused) {
  // A repeated value notifies nobody; a new one is stored before the broadcast, so hooks that read
  // isPaused see it.
  if (paused == sPaused) return;
  sPaused = paused;
  Lifecycle::Get().BroadcastApplicationPause(paused);
  E().pause.Raise(paused);
}

bool Application::isPaused() { return sPaused; }

void Application::SetFocused(bool focused) {
  if (focused == sFocused) return;
  sFocused = focused;
  Lifecycle::Get().BroadcastApplicationFocus(focused);
  E().focus.Raise(focused);
}

void Application::NotifyQuit() {
  if (sHasQuit) return;
  // Set before the broadcast, so a hook that calls back here cannot raise the notifications twice.
  sHasQuit = true;
  Lifecycle::Get().BroadcastApplicationQuit();
  E().quit.Raise();
}

bool Application::hasQuit() { return sHasQuit; }

void Application::RequestQuit(const char* reason) {
  // The first reason wins: "window closed" followed by "quit requested" stays "window closed".
  if (!sQuitRequested.load()) sQuitReason = reason;
  sQuitRequested.store(true);
}
bool Application::quitRequested() { return sQuitRequested.load(); }

std::string Application::quitReason() {
  // A recorded signal outranks the text: RequestQuit("window closed") and then SIGTERM gives
  // "SIGTERM".
  switch (sQuitSignal.load()) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return sQuitReason;
  }
}

void Application::InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = HandleQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Closing the terminal that started the game: save and quit as for SIGTERM.
  sigaction(SIGHUP, &action, nullptr);
  // A peer that closed its end of a socket or pipe is an error on that
  // write, not a reason to end the process unsaved.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

Event<bool>& Application::pauseChanged() { return E().pause; }
Event<bool>& Application::focusChanged() { return E().focus; }
Event<>& Application::quitting() { return E().quit; }

void Application::Reset() {
  sQuitRequested.store(false);
  sQuitSignal.store(0);
  sQuitReason.clear();
  sPaused = false;
  sFocused = true;
  sHasQuit = false;
  sTargetFrameRate = -1;
  E().pause.Clear();
  E().focus.Clear();
  E().quit.Clear();
}

}  // namespace engine
