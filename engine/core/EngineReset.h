#pragma once

namespace engine {

// Tears the engine down to its start-up state: destroys every object of
// every scene (their OnDisable and OnDestroy run), then clears the frame
// loop, routines, delayed calls, scenes, time and every registered static.
void ResetEngine();

}  // namespace engine
