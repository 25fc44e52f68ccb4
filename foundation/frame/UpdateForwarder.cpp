/*
 * Keeps its object across scene loads during play and runs the owner's callback on each update, if
 * one is set.
 */
#include "foundation/frame/UpdateForwarder.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"

ENGINE_REGISTER_TYPE(UpdateForwarder) {}

void UpdateForwarder::Awake() {
  if (engine::Application::isPlaying()) engine::DontDestroyOnLoad(gameObject());
}

void UpdateForwarder::Update() {
  if (OnUpdateFunction) {
    std::function<void()> step = OnUpdateFunction;  // a copy: the step may replace itself
    step();
  }
}
