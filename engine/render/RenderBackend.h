#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Screen.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;

// What the backend needs of the camera being drawn.
struct CameraRenderState {
  Matrix4x4 view{1.0f};
  Matrix4x4 projection{1.0f};
  Matrix4x4 viewProjection{1.0f};
  Vector3 position{0, 0, 0};
  Vector3 right{1, 0, 0};
  Vector3 up{0, 1, 0};
  Vector3 forward{0, 0, 1};
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  bool orthographic = false;
  RenderTexture* target = nullptr;  // nullptr: the screen
  RectInt viewport;                 // pixels of the target
  // Lighting of the scene (from RenderSettings).
  Vector3 lightDirection{0, 1, 0};  // towards the light
  Color lightColor = Color::White();
  Color ambientColor{0.3f, 0.3f, 0.3f, 1};
};

// Facts about the drawing device, for the device report.
struct GraphicsDeviceInfo {
  std::string name;     // the renderer string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
  std::string vendor;
  std::string version;  // the API version string
  int maxTextureSize = 0;
  int maxDrawBuffers = 0;
  std::string shadingLanguageVersion;  // e.g. "3.30"; empty without a device
};

// One mesh drawn with one material.
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Matrix4x4 model{1.0f};
  float distance = 0;  // from the camera, for ordering
  int queue = 2000;
};

// The drawing device. The null backend draws nothing (headless runs); the
// OpenGL backend draws into the window's context.
class IRenderBackend {
 public:
  virtual ~IRenderBackend() = default;
  virtual const char* name() const = 0;
  virtual bool isNull() const = 0;
  // The GPU, driver and version, for device facts and the start-up log.
  virtual std::string deviceDescription() const = 0;
  virtual GraphicsDeviceInfo deviceInfo() const = 0;

  virtual void BeginFrame(int screenWidth, int screenHeight) = 0;
  // Binds the camera's target and viewport.
  virtual void BeginCamera(const CameraRenderState& camera) = 0;
  virtual void Clear(bool colour, bool depth, const Color& clearColor) = 0;
  virtual void Draw(const DrawItem& item) = 0;
  // Draws `source` over `destination` (nullptr: the screen inside `viewport`)
  // through a full-screen material; `camera` gives the clip planes.
  virtual void Blit(RenderTexture* source, RenderTexture* destination, const RectInt& viewport,
                    const Material* material, const CameraRenderState& camera) = 0;
  // Pixels of a target (nullptr: the screen's back buffer); empty when none.
  virtual Image ReadPixels(RenderTexture* source, const RectInt& rect) = 0;
  virtual void EndFrame() = 0;
  // Frees whatever the GPU holds for the object of that id.
  virtual void Release(int64_t instanceId) = 0;
};

// Draws nothing, for headless runs; counts what it was asked to do.
class NullRenderBackend final : public IRenderBackend {
 public:
  const char* name() const override { return "null"; }
  bool isNull() const override { return true; }
  std::string deviceDescription() const override { return "null renderer"; }
  GraphicsDeviceInfo deviceInfo() const override { return {"Null Device", "", "", 0, 0, ""}; }
  void BeginFrame(int, int) override {}
  void BeginCamera(const CameraRenderState&) override {}
  void Clear(bool, bool, const Color&) override {}
  void Draw(const DrawItem&) override { ++draws; }
  void Blit(RenderTexture*, RenderTexture*, const RectInt&, const Material*, const CameraRenderState&) override {
    ++blits;
  }
  Image ReadPixels(RenderTexture*, const RectInt&) override { return {}; }
  void EndFrame() override {}
  void Release(int64_t) override {}

  uint64_t draws = 0;
  uint64_t blits = 0;
};

}  // namespace engine
