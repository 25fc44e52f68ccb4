/*
 * Queues itself through the base Awake, then marks its scene object to survive scene loads.
 */
#include "shell/startup/WebGLBootParams.h"

#include "engine/core/GameObject.h"

ENGINE_REGISTER_TYPE(WebGLBootParams) { t.Field("_editorBootParams", &WebGLBootParams::_editorBootParams); }

void WebGLBootParams::Awake() {
  InitialisationObject::Awake();
  engine::DontDestroyOnLoad(gameObject());
}
