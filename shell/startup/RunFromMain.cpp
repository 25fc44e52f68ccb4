/*
 * Records in a static flag that a RunFromMain component has woken. The flag outlives the component
 * and its scene, and only ResetForTests clears it.
 */
#include "shell/startup/RunFromMain.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(VeltoEngine::RunFromMain) {}

namespace VeltoEngine {

namespace {
bool sDidRunFromMain = false;
}  // namespace

ENGINE_STATIC_RESET("RunFromMain", [] { RunFromMain::ResetForTests(); });

void RunFromMain::ResetForTests() { sDidRunFromMain = false; }

void RunFromMain::Awake() { sDidRunFromMain = true; }

bool RunFromMain::_pDidRunFromMain() {
  if (!sDidRunFromMain) engine::Log::Warning(std::string(LOG_TAG) + "Did not run from Main");
  return sDidRunFromMain;
}

}  // namespace VeltoEngine
