#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Button.h"

class ScreenBase;

// The game screens' buttons: each is a button set on the screen template,
// whose click runs one handler of the screen while the screen lives.
namespace ScreenButtons {

template <auto Handler, typename ScreenT>
void Bind(const engine::Ref<engine::ui::Button>& button, ScreenT* screen) {
  if (!button) return;
  engine::Ref<ScreenT> owner = screen;
  button->onClick().Add([owner] {
    if (ScreenT* s = owner.Get()) (s->*Handler)();
  });
}

// Every button handler plays the button-press sound when there is a sound front door.
void PlayButtonSound();

// What the level and overlay buttons ask of the level sequencer, when there
// is one: the level of the current index again, or the title.
// True when the level sequencer took the load: it then shows the loading
// screen on the main flow in place of the pressing screen.
bool LoadLevel();
void LoadHome();

// Shows a registered overlay as a popup on a flow of its own (nothing when
// the overlay or the screen manager is missing).
void ShowPopupOverlay(ScreenBase* overlay);

}  // namespace ScreenButtons
