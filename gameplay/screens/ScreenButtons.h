#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Button.h"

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

}  // namespace ScreenButtons
