/*
 * Passes its own transform to static sound state on waking, so the facade need not exist yet.
 */
#include "shell/sound/MakeAudioListenerFollowThisOnAwake.h"

#include "shell/sound/SoundFacade.h"

namespace VeltoEngine {

ENGINE_REGISTER_TYPE(MakeAudioListenerFollowThisOnAwake) {}

void MakeAudioListenerFollowThisOnAwake::Awake() { SoundFacade::MakeAudioListenerTrackTransform(transform()); }

}  // namespace VeltoEngine
