#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class Camera;
class RenderTexture;

// The post-effect slot of a camera: put one on the camera's object and the
// camera draws into an off-screen target (colour and depth), then hands it
// to OnRenderImage to be drawn into `destination` (nullptr: the camera's
// part of the screen), usually with Graphics::Blit. When a camera's object
// carries several, the first enabled one that wants the frame is used.
class PostEffect : public Behaviour {
  ENGINE_TYPE(PostEffect, Behaviour)

 public:
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;
  // False when the effect sits this frame out (the quality level switched it
  // off): the camera then draws straight to its target, with no off-screen
  // frame at all.
  virtual bool WantsFrame() const { return true; }

  // The camera on this object, or nullptr.
  Camera* camera() const;
};

}  // namespace engine
