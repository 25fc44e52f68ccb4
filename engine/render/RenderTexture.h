#pragma once

#include "engine/render/Texture.h"

namespace engine {

// An off-screen target: a colour image and, when asked for, a depth image
// that shaders can sample.
class RenderTexture final : public Texture {
  ENGINE_TYPE(RenderTexture, Texture)

 public:
  RenderTexture() = default;
  static RenderTexture* Create(int width, int height, bool withDepth = true, std::string name = "RenderTexture");

  int width() const override { return _width; }
  int height() const override { return _height; }
  bool hasDepth() const { return _hasDepth; }
  // Multisample count from the quality level at creation (kept for facts).
  int antiAliasing() const { return _antiAliasing; }
  // Changes the size; the GPU storage is remade at next use.
  void Resize(int width, int height);
  size_t memorySize() const override {
    return static_cast<size_t>(_width) * static_cast<size_t>(_height) * (_hasDepth ? 8u : 4u);
  }

  // Targets lent for one frame (post effects); give them back with ReleaseTemporary.
  static RenderTexture* GetTemporary(int width, int height, bool withDepth = true);
  static void ReleaseTemporary(RenderTexture* texture);

 private:
  int _width = 0;
  int _height = 0;
  bool _hasDepth = true;
  int _antiAliasing = 0;
};

}  // namespace engine
