#pragma once

#include "shell/requests/BooleanStateRequests.h"

namespace VeltoEngine {

// Blocks all input to the retained UI while any request for it stands.
//
// The block is the UI's global switch, which every event dispatcher
// consults, rather than switching off the dispatcher that happened to be
// current: a dispatcher that becomes current later (a scene change), or one
// that was destroyed and replaced, stays blocked while requests stand. A
// block asked for while there is no dispatcher at all is refused (logged):
// input stays unblocked.
class BGUIInputBlocker {
 public:
  static constexpr const char* LOG_TAG = "[BGUIInputBlocker] ";

  static void RequestInputBlocked(bool wantBlocked, BooleanStateRequests::Source requester,
                                  int priority = BooleanStateRequests::DEFAULT_PRIORITY);
  static bool _pIsInputBlocked();

 private:
  static void SetInputBlocked(bool blocked);
  static BooleanStateRequests& Requests();
};

}  // namespace VeltoEngine
