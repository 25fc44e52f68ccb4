#pragma once

namespace engine {

// A critically damped spring toward `target` (the usual game smoothing
// step); `velocity` carries over between calls. Never overshoots.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace engine
