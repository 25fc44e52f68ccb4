#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Camera;
class Material;
class Renderer;
class RenderTexture;

// What the last frame drew.
struct RenderStats {
  int camerasRendered = 0;
  int drawCalls = 0;
  int renderersCulled = 0;
  int blits = 0;
};

// Draws the frame in the Render stage: every enabled camera in depth order,
// each with the renderers on its culling layers that lie in its frustum,
// its post effect, and debug lines for the main camera. Cameras and
// renderers register themselves while enabled.
class RenderSystem {
 public:
  // Order of the scene pass among the Render stage's hooks; other drawing
  // (UI, debug overlays) uses higher orders, screenshots are taken at
  // SCREENSHOT_ORDER and the window presents at PRESENT_ORDER.
  static constexpr int SCENE_ORDER = 0;
  static constexpr int SCREENSHOT_ORDER = 900;
  static constexpr int PRESENT_ORDER = 1000;

  static IRenderBackend& Backend();
  // Installs the backend (nullptr: the null backend). The old one is
  // destroyed, with its GPU resources.
  static void SetBackend(std::unique_ptr<IRenderBackend> backend);
  static bool isHeadless() { return Backend().isNull(); }
  // Whether a headless frame still gathers the cameras' draw items (for its
  // draw counts and renderers' visibility). On by default; a headless run
  // that reads neither turns it off, and its frames skip the gathering.
  static void SetHeadlessCollects(bool collects);
  static bool headlessCollects();

  static void RegisterCamera(Camera* camera);
  static void UnregisterCamera(Camera* camera);
  static const std::vector<Camera*>& Cameras();
  static void RegisterRenderer(Renderer* renderer);
  static void UnregisterRenderer(Renderer* renderer);
  static const std::vector<Renderer*>& Renderers();

  // Draws one frame now (the Render-stage hook calls this every frame; with
  // no camera it still ends the frame's queued draws and debug lines).
  static void RenderFrame();
  // Draws one camera into its target now.
  static void RenderCamera(Camera& camera);
  static const RenderStats& LastFrameStats();

  // Graphics::Blit inside or outside a camera's post effect.
  static void Blit(RenderTexture* source, RenderTexture* destination, const Material* material);
  // The camera being drawn, or nullptr between cameras.
  static const CameraRenderState* CurrentCamera();

  // Graphics::DrawMesh: queues a checked draw for the next frame; the frame
  // draws it with the cameras that take it and then clears the queue.
  static void QueueMeshDraw(const QueuedMeshDraw& draw);
  static const std::vector<QueuedMeshDraw>& QueuedMeshDraws();
  static const std::vector<Graphics::DrawnQueuedMesh>& LastFrameQueuedMeshDraws();

  // Called by meshes, textures and shaders as they are destroyed.
  static void ReleaseGpuResources(int64_t instanceId);

  static void Reset();
};

}  // namespace engine
