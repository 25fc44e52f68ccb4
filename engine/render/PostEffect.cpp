/*
 * Registers the abstract effect type and finds the camera among its object's components.
 */
#include "engine/render/PostEffect.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace engine {

ENGINE_REGISTER_TYPE(PostEffect) {}

Camera* PostEffect::camera() const { return GetComponent<Camera>(); }

}  // namespace engine
