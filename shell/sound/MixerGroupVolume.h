#pragma once

namespace VeltoEngine {

// One user volume channel of the sound facade: a stored linear level, the
// player's own mute, and a mute decided by prioritised requests. The channel
// is muted when either mute is on.
class MixerGroupVolume {
 public:
  bool _userMute = false;
  float _volume = 1;            // linear, 0.0001 .. 1
  bool _requestedMute = false;  // written only by the mute requests

  bool _pMute() const { return _requestedMute || _userMute; }
};

}  // namespace VeltoEngine
