/*
 * Ties the mute requests to _requestedMute through callbacks that capture this, so the object must
 * stay at one address while they live.
 */
#include "shell/sound/MixerGroupVolume.h"

namespace VeltoEngine {

MixerGroupVolume::MixerGroupVolume()
    : _muteRequests([this](bool muted) { _requestedMute = muted; }, [this] { return _requestedMute; }, false,
                    BooleanStateRequests::ERequestField::SOURCE) {}

void MixerGroupVolume::RequestMute(bool wantMute, BooleanStateRequests::Source requester, int priority) {
  _muteRequests.RequestState(wantMute, requester, priority, true);
}

}  // namespace VeltoEngine
