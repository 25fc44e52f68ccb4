#pragma once

#include <string>

#include "shell/startup/InitialisationObject.h"

// The boot-parameter start-up job: kept across scene loads, it finishes in
// the pass in which it starts (no parameters are read on this platform).
class WebGLBootParams final : public InitialisationObject {
  ENGINE_TYPE(WebGLBootParams, InitialisationObject)

 public:
  static constexpr const char* LOG_TAG = "[WebGLBootParams] ";
  static constexpr const char* DEFAULT_JAVASCRIPT_GET_BOOT_PARAMS = "GetBootParams";
  static constexpr const char* DEFAULT_EDITOR_BOOT_PARAMS = "lang=EN";

  std::string _editorBootParams = DEFAULT_EDITOR_BOOT_PARAMS;

 protected:
  void Awake() override;
  void startInitialising() override { _currentState = InitialisationState::FINISHED; }
};
