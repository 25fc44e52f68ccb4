/*
 * Registers the behaviour base type with the reflection system and exposes no fields of its own.
 */
#include "engine/animation/StateMachineBehaviour.h"

ENGINE_REGISTER_TYPE(engine::StateMachineBehaviour) {}
