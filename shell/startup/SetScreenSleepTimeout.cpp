/*
 * Hands the scene's setting to the engine as a plain int at Awake, so a number outside the two
 * named values passes through unchanged.
 */
#include "shell/startup/SetScreenSleepTimeout.h"

#include "engine/render/Screen.h"

ENGINE_REGISTER_ENUM(SetScreenSleepTimeout::ESleepTimeout, {{"NEVER_SLEEP", -1}, {"SYSTEM_SETTING", -2}});

ENGINE_REGISTER_TYPE(SetScreenSleepTimeout) { t.Field("_sleepTimeout", &SetScreenSleepTimeout::_sleepTimeout); }

void SetScreenSleepTimeout::Awake() { engine::Screen::SetSleepTimeout(static_cast<int>(_sleepTimeout)); }
