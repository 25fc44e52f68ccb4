#pragma once

#include "engine/core/Object.h"
#include "shell/requests/BooleanStateRequests.h"

class ScreenBase;

namespace VeltoEngine {

// Shows one popup overlay while any request for it stands and ends its flow
// when none is left. When the screen manager refuses the overlay (every flow
// in use), the refusal is logged with the overlay's name: the requests stand
// and the next change of them tries again.
class ScreenOverlayRequests : public BooleanStateRequests {
 public:
  static constexpr const char* LOG_TAG = "[ScreenOverlayRequests] ";

  explicit ScreenOverlayRequests(ScreenBase* overlay, ERequestField requestIdFields = ERequestField::DEFAULT_ID_FIELDS);

 private:
  ScreenOverlayRequests(DSetState setState, DGetState getState, bool defaultState, ERequestField requestIdFields);
};

}  // namespace VeltoEngine
