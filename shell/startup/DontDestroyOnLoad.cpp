/*
 * Marks its own game object, on waking, to survive scene loads.
 */
#include "shell/startup/DontDestroyOnLoad.h"

#include "engine/core/GameObject.h"

ENGINE_REGISTER_TYPE(DontDestroyOnLoad) {}

void DontDestroyOnLoad::Awake() { engine::DontDestroyOnLoad(gameObject()); }
