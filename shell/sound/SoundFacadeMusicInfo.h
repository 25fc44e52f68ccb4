#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {
class AudioClip;
}

namespace VeltoEngine {

// One music group of the sound data. `audioClips` are loaded at the
// facade's start; `resourceLoadedAudioClips` are loaded by name only when
// the group is played (a long tune then streams from its file instead of
// sitting decoded in memory).
struct SoundFacadeMusicInfo {
  ENGINE_STRUCT(SoundFacadeMusicInfo)

  std::string musicGroupName;
  std::vector<std::string> audioClips;
  std::vector<std::string> resourceLoadedAudioClips;
  float volume = 1;
  float pan = 0;

  // Loads `audioClips` (a missing or damaged file is logged and left out).
  void Resolve();
  void SetClips(std::vector<engine::AudioClip*> clips);
  const std::vector<engine::Ref<engine::AudioClip>>& clips() const { return _clips; }

  // One of the loaded clips at random; else a random resource name loaded
  // now (nullptr when it is no sound); else nullptr.
  engine::AudioClip* GetClip() const;

 private:
  std::vector<engine::Ref<engine::AudioClip>> _clips;
};

}  // namespace VeltoEngine
