#pragma once

#include "shell/requests/BooleanStateRequests.h"

namespace VeltoEngine {

// One user volume channel of the sound facade: a stored linear level, the
// player's own mute, and a mute decided by prioritised requests. The channel
// is muted when either mute is on.
class MixerGroupVolume {
 public:
  MixerGroupVolume();
  MixerGroupVolume(const MixerGroupVolume&) = delete;
  MixerGroupVolume& operator=(const MixerGroupVolume&) = delete;

  bool _userMute = false;
  float _volume = 1;            // linear, 0.0001 .. 1
  bool _requestedMute = false;  // written only by the mute requests

  bool _pMute() const { return _requestedMute || _userMute; }
  // True adds (or updates) the requester's request for the muted state at
  // `priority`; false withdraws the requester's request.
  void RequestMute(bool wantMute, BooleanStateRequests::Source requester, int priority);

 private:
  BooleanStateRequests _muteRequests;
};

}  // namespace VeltoEngine
