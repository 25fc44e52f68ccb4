#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "debug/popup/HashJobs.h"
#include "engine/core/Log.h"

namespace VeltoEngine::DebugTools {

// Shows errors, asserts, warnings and exceptions of the engine log on
// screen, one at a time, through a registered view. Each message is
// identified by a hash computed on a worker thread; a message that repeats
// the one queued last for display is merged into its repeat count; the
// user can silence one message or all of them for the rest of the run.
//
// The identity is the hash of the stack trace alone: repeats from one call
// site merge whatever their text, and "silence this" silences the call site.
//
// Sixteen records carry the messages in flight; more are dropped until
// records come back. Main thread only, apart from the hash.
class DebugLogPopupController {
 public:
  static constexpr const char* LOG_TAG = "[DebugLogPopupController] ";
  static constexpr int LOG_MESSAGE_JOB_POOL_SIZE = 16;
  static constexpr const char* POPUP_RESOURCE = "DebugLogPopup";

  enum class EPopupResult : int32_t { DO_SHOWING_THIS = 1, DONT_SHOWING_THIS = 2, DONT_SHOWING_ANY = 3 };
  using DOnPopupResult = std::function<void(EPopupResult)>;

  class IPopup {
   public:
    virtual ~IPopup() = default;
    virtual bool _pIsShowing() const = 0;
    virtual void Show(const std::string& condition, const std::string& stackTrace, engine::LogType logType,
                      int32_t logCount, DOnPopupResult onResult, std::function<void()> onClosed) = 0;
    virtual void UpdateLogCount(int32_t logCount) = 0;
  };

  // Loads the "DebugLogPopup" template and makes a copy kept across scene
  // loads (the copy's view registers itself).
  static void InitPopup();
  // The handler for the engine log event; plain messages are ignored.
  static void OnLogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                   engine::LogType type);
  // Once a frame: takes a finished hash, then starts the next.
  static void UpdateGetHashCodeJob();

  static IPopup* _pPopup();
  static void _pPopup(IPopup* popup);

  // Where hashes run (a worker thread unless set otherwise).
  static void SetJobRunner(std::unique_ptr<IHashJobRunner> runner);
  // Subscribes OnLogMessageReceived to the engine log and steps the
  // controller once a frame.
  static void Connect();

  // For inspection.
  static int FreeRecordCount();
  static int HashQueueCount();
  static int PopupQueueCount();
  static bool IsHashing();
  static bool IsSilencedAll();

  // Waits for a running hash and forgets all state.
  static void Reset();
};

}  // namespace VeltoEngine::DebugTools
