#include "gameplay/screens/ScreenButtons.h"

#include "gameplay/GlobalDefines.h"
#include "gameplay/feedback/GameFeedback.h"

void ScreenButtons::PlayButtonSound() {
  if (GameSound::_pExists()) GameSound::PlayOneShotSFX(GameDefines::GlobalDefines::AUDIOGROUP_GUI_BUTTON_PRESS);
}
