#include "foundation/startup/InitialisationTypes.h"

#include "engine/reflect/TypeInfo.h"

// Member names for scene data and reflective access.
ENGINE_REGISTER_ENUM(InitialisationState, {{"WAITING_TO_START", 0}, {"INITIALISING", 1}, {"FINISHED", 2}});
ENGINE_REGISTER_ENUM(VeltoEngine::EInitializeType, {{"AWAKE", 0}, {"START", 1}, {"MANUAL", 2}, {"INIT_FACADE", 3}});
