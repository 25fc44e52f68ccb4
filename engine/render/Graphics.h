#pragma once

namespace engine {

class Material;
class RenderTexture;

// Drawing outside the scene passes.
class Graphics {
 public:
  // Draws `source` into `destination` through a full-screen material
  // (nullptr: a plain copy). A null destination means the screen part of
  // the camera being drawn (or the whole screen outside a camera). A
  // material whose shader is missing or failed copies the source unchanged
  // (logged once by the shader).
  static void Blit(RenderTexture* source, RenderTexture* destination, const Material* material = nullptr);
};

}  // namespace engine
