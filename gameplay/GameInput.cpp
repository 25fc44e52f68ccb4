// The game is played with a finger; on the desktop the mouse stands in for
// it, and a finger that is not touching the screen enters, marks and
// highlights nothing. So the mouse is over the scene and the interface only
// while its button is down.
#include "engine/core/Initialisers.h"
#include "engine/input/Input.h"

ENGINE_LOAD_INITIALISER(engine::InitPhase::SubsystemRegistration, "GameInput.MouseIsFinger",
                        [] { engine::Input::SetMouseIsFinger(true); });
