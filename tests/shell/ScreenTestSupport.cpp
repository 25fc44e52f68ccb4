/*
 * Holds the type registrations for the header's screens and fake animator.
 */
#include "ScreenTestSupport.h"

ENGINE_REGISTER_TYPE(screentest::RecordingScreen) {}
ENGINE_REGISTER_TYPE(screentest::OtherScreen) {}
ENGINE_REGISTER_TYPE(screentest::FakeTweener) {}
