#pragma once

#include "engine/math/Math.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine

// The drawing part of the utility set Extensions: an object's meshes drawn
// for the current frame only, placed anywhere.
namespace Extensions {

// Draws every mesh of targ's active hierarchy for this frame, in targ's own
// local space placed by `matrix`: mesh renderers from the last to the first,
// then skinned mesh renderers the same way, each submesh (last to first)
// with the renderer's shared material of that index. `camera` nullptr draws
// in every camera; `layer` -1 uses each renderer object's own layer.
// Throws std::invalid_argument when targ is missing.
void Draw(engine::GameObject* targ, const engine::Matrix4x4& matrix, engine::Camera* camera = nullptr, int layer = -1);
// The same, placed by the transform's local-to-world matrix (which must be present).
void Draw(engine::GameObject* targ, const engine::Transform* transform, engine::Camera* camera = nullptr,
          int layer = -1);
// The same, placed by the translation, rotation and scale.
void Draw(engine::GameObject* targ, const engine::Vector3& position, const engine::Quaternion& rotation,
          const engine::Vector3& scale, engine::Camera* camera = nullptr, int layer = -1);

}  // namespace Extensions
