/*
 * Registers the loading screen's type, with no fields to set.
 */
#include "gameplay/screens/ScreenLoading.h"

ENGINE_REGISTER_TYPE(ScreenLoading) {}
