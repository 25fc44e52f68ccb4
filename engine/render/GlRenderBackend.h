#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

// Draws with OpenGL 3.3 core into the current context (the window's). It
// keeps a GPU copy of each mesh, texture, target and shader it meets,
// refreshed when the object's version moves and freed with the object or
// with the backend. Construct and destroy it with the context current.
class GlRenderBackend final : public IRenderBackend {
 public:
  GlRenderBackend();
  ~GlRenderBackend() override;

  const char* name() const override { return "opengl"; }
  bool isNull() const override { return false; }
  std::string deviceDescription() const override;
  GraphicsDeviceInfo deviceInfo() const override;

  void BeginFrame(int screenWidth, int screenHeight) override;
  void BeginCamera(const CameraRenderState& camera) override;
  void Clear(bool colour, bool depth, const Color& clearColor) override;
  void Draw(const DrawItem& item) override;
  void Blit(RenderTexture* source, RenderTexture* destination, const RectInt& viewport, const Material* material,
            const CameraRenderState& camera) override;
  Image ReadPixels(RenderTexture* source, const RectInt& rect) override;
  void EndFrame() override;
  void Release(int64_t instanceId) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
