#pragma once

#include "shell/requests/BooleanStateRequests.h"

namespace VeltoEngine {

// Blocks all input to the retained UI while any request for it stands.
//
// The block is the UI's global switch, which every event dispatcher
// consults, rather than switching off the dispatcher that happened to be
// current: a dispatcher that becomes current later (a scene change), one
// that was destroyed and replaced, or one made after a block was asked for
// while there was none, all stay blocked while requests stand.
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
