/*
 * Turns requests from many sources into one on/off write of the event system's global input
 * switch. RequestInputBlocked hands each request to a single BooleanStateRequests, which is given
 * SetInputBlocked to change the switch and _pIsInputBlocked to read it. The switch itself holds
 * the state, so no copy here can drift from it.
 */
#include "shell/input/BGUIInputBlocker.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/ui/EventSystem.h"

namespace VeltoEngine {

namespace {
std::unique_ptr<BooleanStateRequests>& RequestsSlot() {
  static std::unique_ptr<BooleanStateRequests> requests;
  return requests;
}
// The switch lives in the event system, not in the slot, so it is cleared separately; the next
// request builds a fresh set.
ENGINE_STATIC_RESET("BGUIInputBlocker", [] {
  RequestsSlot().reset();
  engine::ui::EventSystem::SetInputBlockedEverywhere(false);
});
}  // namespace

BooleanStateRequests& BGUIInputBlocker::Requests() {
  auto& slot = RequestsSlot();
  if (!slot)
    slot = std::make_unique<BooleanStateRequests>(&BGUIInputBlocker::SetInputBlocked, &BGUIInputBlocker::_pIsInputBlocked,
                                                  false, BooleanStateRequests::ERequestField::SOURCE);
  return *slot;
}

void BGUIInputBlocker::RequestInputBlocked(bool wantBlocked, BooleanStateRequests::Source requester, int priority) {
  Requests().RequestState(wantBlocked, requester, priority, true);
}

bool BGUIInputBlocker::_pIsInputBlocked() { return engine::ui::EventSystem::inputBlockedEverywhere(); }

void BGUIInputBlocker::SetInputBlocked(bool blocked) {
  if (blocked) {
    // With no dispatcher there is nothing to block; the request stands, and
    // the next change of requests tries again.
    if (!engine::ui::EventSystem::current()) {
      engine::Log::Error("[BGUIInputBlocker] SetInputBlocked: No current EventSystem");
      return;
    }
    engine::ui::EventSystem::SetInputBlockedEverywhere(true);
    return;
  }
  // Unlike a block, an unblock needs no current dispatcher, only that the switch is on.
  if (!engine::ui::EventSystem::inputBlockedEverywhere()) {
    engine::Log::Error("[BGUIInputBlocker] SetInputBlocked: No blocked EventSystem");
    return;
  }
  engine::ui::EventSystem::SetInputBlockedEverywhere(false);
}

}  // namespace VeltoEngine
