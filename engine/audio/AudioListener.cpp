/*
 * Holds the overall volume and enters a listener into the audio engine's list while it is enabled.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(engine::AudioListener) {}

namespace engine {

namespace {
float sVolume = 1;
}

float AudioListener::volume() { return sVolume; }

void AudioListener::SetVolume(float volume) {
  // NaN would pass through the clamp, so non-finite values are ignored and the old volume stays.
  if (std::isfinite(volume)) sVolume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioListener::OnEnable() { AudioEngine::SetListener(this); }

void AudioListener::OnDisable() { AudioEngine::ClearListener(this); }

// Returns the volume to full, since the static value outlives any listener.
ENGINE_STATIC_RESET("engine.AudioListener", [] { sVolume = 1; });

}  // namespace engine
