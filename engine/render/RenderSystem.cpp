/*
 * Draws a frame by walking the registered cameras in depth order and handing their draw items to
 * the backend. For a camera, renderers, queued meshes and, on the main camera, debug lines and
 * immediate batches fill one shared item list, which is sorted, drawn and then passed through the
 * post effect if there is one. Statistics and the list of drawn queued meshes are built aside and
 * published when the frame ends. The state is shared without locking, and a second RenderCamera
 * call nested inside one would overwrite its item list and current camera.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImmediateBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PostEffect.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
struct State {
  std::unique_ptr<IRenderBackend> backend = std::make_unique<NullRenderBackend>();
  std::vector<Camera*> cameras;
  std::vector<Renderer*> renderers;
  bool headlessCollects = true;
  RenderStats stats;
  // Counts for the frame in progress; copied to `stats` at its end, so LastFrameStats does not
  // show a half-counted frame from RenderFrame.
  RenderStats building;
  // Points at a local of RenderCamera while a camera is drawn, so it has to be null again before
  // that function returns.
  const CameraRenderState* current = nullptr;
  std::vector<DrawItem> items;
  Ref<Material> copyMaterial;
  // Graphics::DrawMesh queue, with handles that tell whether its objects
  // still live when the frame is drawn.
  std::vector<QueuedMeshDraw> queued;
  // Runs parallel to `queued`: entry i here belongs to draw i there, so the two must grow and be
  // cleared together.
  std::vector<std::array<ObjectHandle, 3>> queuedHandles;  // mesh, material, camera
  std::vector<Graphics::DrawnQueuedMesh> drawnQueued;
  std::vector<Graphics::DrawnQueuedMesh> drawnQueuedBuilding;
};

// Never destroyed: meshes and textures freed during the program's exit
// still find it.
State& S() {
  static State* state = new State();
  return *state;
}

template <typename T>
void Remove(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool IsTransparent(const DrawItem& d) { return d.queue >= 2500; }

// Opaque items come first, grouped by shader and material and then near to far; transparent ones
// follow by queue, then far to near. An opaque item in queue 2000 thus precedes a transparent one
// in 3000 whatever their distances. Items that compare equal keep the order they were added in.
// The materials must not be null, which RenderContext::Add ensures.
void SortItems(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    const bool ta = IsTransparent(a), tb = IsTransparent(b);
    if (ta != tb) return !ta;
    if (a.queue != b.queue) return a.queue < b.queue;
    if (ta) return a.distance > b.distance;  // blended: far to near
    const Shader* sa = a.material->shader();
    const Shader* sb = b.material->shader();
    if (sa != sb) return sa < sb;  // fewer program switches
    if (a.material != b.material) return a.material < b.material;
    return a.distance < b.distance;
  });
}

const Material* CopyMaterial() {
  State& s = S();
  if (!s.copyMaterial) s.copyMaterial = Material::Create(Shader::Find("Hidden/BlitCopy"), "Hidden/BlitCopy");
  return s.copyMaterial.Get();
}

bool OnLayer(const Camera& camera, int layer) {
  // Shifting a 32-bit value by 32 or more is undefined, so the range is checked first. With a mask
  // of 5 (binary 101), layers 0 and 2 pass and layer 1 does not.
  if (layer < 0 || layer > 31) return false;
  return ((static_cast<uint32_t>(camera.cullingMask()) >> static_cast<uint32_t>(layer)) & 1u) != 0;
}

bool OnLayers(const Camera& camera, const Renderer& renderer) {
  const GameObject* go = renderer.gameObject();
  // A renderer without an object is treated as being on layer 0.
  return OnLayer(camera, go ? go->layer() : 0);
}

// Adds the queued draws this camera takes: its own, or any on its layers.
void CollectQueuedDraws(State& s, const Camera& camera, RenderContext& context) {
  for (size_t i = 0; i < s.queued.size(); ++i) {
    const QueuedMeshDraw& draw = s.queued[i];
    const auto& handles = s.queuedHandles[i];
    if (!handles[0].IsAlive() || !handles[1].IsAlive()) continue;  // destroyed since it was queued
    // The raw pointer only tells whether a camera was named; the handle decides which one, so a
    // camera that has since been destroyed is not dereferenced.
    if (draw.camera && handles[2].Get() != &camera) continue;  // meant for another camera
    if (!OnLayer(camera, draw.layer)) continue;
    context.Add(draw.mesh, draw.material, draw.matrix);
    // Recorded once per camera that takes the draw, so one queued mesh seen by two cameras appears
    // twice.
    s.drawnQueuedBuilding.push_back({&camera, draw});
  }
}
// Counts the camera and runs its post effect on what it drew.
void FinishCamera(State& s, Camera& camera, PostEffect* effect, const CameraRenderState& state,
                  RenderTexture* source) {
  ++s.building.camerasRendered;
  if (effect) {
    // The effect sees the camera's own state, not the off-screen one the scene was drawn with, so
    // a Blit to a null destination lands in the camera's part of the screen.
    s.current = &state;
    effect->OnRenderImage(source, camera.targetTexture());
    // Returned only after the effect has read it; from here another camera may borrow the same
    // texture.
    RenderTexture::ReleaseTemporary(source);
  }
  s.current = nullptr;
}
}  // namespace

ENGINE_STATIC_RESET("RenderSystem", [] { RenderSystem::Reset(); });

IRenderBackend& RenderSystem::Backend() { return *S().backend; }

void RenderSystem::SetBackend(std::unique_ptr<IRenderBackend> backend) {
  State& s = S();
  s.backend.reset();  // free the old device's resources before the new one starts
  s.backend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::SetHeadlessCollects(bool collects) { S().headlessCollects = collects; }
bool RenderSystem::headlessCollects() { return S().headlessCollects; }

void RenderSystem::RegisterCamera(Camera* camera) {
  State& s = S();
  // Registering twice keeps one entry; a second would draw the camera twice a frame.
  if (std::find(s.cameras.begin(), s.cameras.end(), camera) == s.cameras.end()) s.cameras.push_back(camera);
}

void RenderSystem::UnregisterCamera(Camera* camera) { Remove(S().cameras, camera); }
const std::vector<Camera*>& RenderSystem::Cameras() { return S().cameras; }

void RenderSystem::RegisterRenderer(Renderer* renderer) {
  State& s = S();
  if (std::find(s.renderers.begin(), s.renderers.end(), renderer) == s.renderers.end())
    s.renderers.push_back(renderer);
}

void RenderSystem::UnregisterRenderer(Renderer* renderer) { Remove(S().renderers, renderer); }
const std::vector<Renderer*>& RenderSystem::Renderers() { return S().renderers; }

void RenderSystem::RenderFrame() {
  State& s = S();
  // Counts from RenderCamera or Blit calls made between frames are wiped here and do not reach the
  // published statistics.
  s.building = RenderStats{};
  s.backend->BeginFrame(Screen::width(), Screen::height());
  // Cameras in depth order; equal depths keep the order they were enabled in.
  std::vector<Camera*> cameras = s.cameras;
  // Sorting a copy leaves the registration order intact for ties in later frames and lets cameras
  // register or unregister while the loop below runs.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  // Checked again just before drawing, because an earlier camera's effect may have disabled this
  // one.
  for (Camera* camera : cameras)
    if (IsPresent(camera) && camera->isActiveAndEnabled()) RenderCamera(*camera);
  s.backend->EndFrame();
  // Cleared only after the last camera, since one queued draw may be taken by several. Draws that
  // no camera took are dropped too.
  s.queued.clear();
  s.queuedHandles.clear();
  // Publishes this frame's list, then empties the old one for reuse with its memory kept.
  s.drawnQueued.swap(s.drawnQueuedBuilding);
  s.drawnQueuedBuilding.clear();
  DebugLines::EndFrame();
  ImmediateBatch::EndFrame();
  s.stats = s.building;
}

void RenderSystem::RenderCamera(Camera& camera) {
  State& s = S();
  const CameraRenderState state = camera.BuildRenderState();
  // Leaves before a temporary target is borrowed or the current camera is set, so there is nothing
  // to undo.
  if (state.viewport.width <= 0 || state.viewport.height <= 0) return;  // minimised window

  PostEffect* effect = camera.activePostEffect();
  CameraRenderState drawState = state;
  RenderTexture* source = nullptr;
  // With an effect, the scene goes into a texture the size of the viewport, starting at its
  // corner. A camera covering 400x300 pixels at (400, 0) draws at (0, 0) in a 400x300 texture,
  // while `state` keeps (400, 0) for the effect's final Blit.
  if (effect) {
    source = RenderTexture::GetTemporary(state.viewport.width, state.viewport.height, true);
    drawState.target = source;
    drawState.viewport = RectInt{0, 0, state.viewport.width, state.viewport.height};
  }

  s.current = &drawState;
  s.backend->BeginCamera(drawState);
  switch (camera.clearFlags()) {
    // SKYBOX is cleared to the background colour just like SOLID_COLOR.
    case ECameraClearFlags::SKYBOX:
    case ECameraClearFlags::SOLID_COLOR: s.backend->Clear(true, true, camera.backgroundColor()); break;
    // A borrowed texture may still hold an earlier picture, so with an effect the colour is
    // cleared too; without one, what is already in the target stays.
    case ECameraClearFlags::DEPTH: s.backend->Clear(effect != nullptr, true, Color::Clear()); break;
    case ECameraClearFlags::NOTHING:
      if (effect) s.backend->Clear(true, true, Color::Clear());
      break;
  }

  s.items.clear();
  if (s.backend->isNull() && !s.headlessCollects) {
    // Nothing draws and nothing reads what would be drawn.
    FinishCamera(s, camera, effect, state, source);
    return;
  }
  const FrustumPlanes planes = camera.CalculateFrustumPlanes();
  RenderContext context(state, planes, s.items);
  const uint64_t frame = Time::frameCount();
  for (Renderer* r : s.renderers) {
    if (!r->isActiveAndEnabled() || !OnLayers(camera, *r)) continue;
    // Comparing the count before and after shows whether the renderer added anything. Culling is
    // counted per camera, so a renderer outside two cameras' views counts twice; disabled
    // renderers and those on other layers are not counted.
    const int before = context.added();
    r->CollectDrawItems(context);
    if (context.added() > before)
      r->MarkVisible(frame);
    else
      ++s.building.renderersCulled;
  }
  CollectQueuedDraws(s, camera, context);
  if (&camera == Camera::main()) {
    DebugLines::Collect(context);
    ImmediateBatch::Collect(context);
  }
  // Order matters only to a backend that draws; the null one just counts.
  if (!s.backend->isNull()) SortItems(s.items);
  for (const DrawItem& item : s.items) s.backend->Draw(item);
  s.building.drawCalls += static_cast<int>(s.items.size());
  FinishCamera(s, camera, effect, state, source);
}

const RenderStats& RenderSystem::LastFrameStats() { return S().stats; }

const CameraRenderState* RenderSystem::CurrentCamera() { return S().current; }

void RenderSystem::Blit(RenderTexture* source, RenderTexture* destination, const Material* material) {
  State& s = S();
  CameraRenderState fallback;
  fallback.viewport = RectInt{0, 0, Screen::width(), Screen::height()};
  // Outside a camera, the backend gets default matrices and clip planes with the whole screen as
  // viewport.
  const CameraRenderState& cam = s.current ? *s.current : fallback;
  RectInt viewport;
  // A destination is covered completely. A Blit to the screen uses the current camera's viewport
  // only if that camera draws to the screen, because otherwise its viewport is measured in pixels
  // of a texture.
  if (destination) {
    viewport = RectInt{0, 0, destination->width(), destination->height()};
  } else if (s.current && !s.current->target) {
    viewport = s.current->viewport;
  } else {
    viewport = fallback.viewport;
  }
  const Shader* shader = material ? material->shader() : nullptr;
  // Falling back to a plain copy keeps the picture going through when the material is missing or
  // its shader cannot run.
  if (!material || !shader || !shader->isSupported()) material = CopyMaterial();
  s.backend->Blit(source, destination, viewport, material, cam);
  ++s.building.blits;
}

void RenderSystem::QueueMeshDraw(const QueuedMeshDraw& draw) {
  State& s = S();
  s.queued.push_back(draw);
  s.queuedHandles.push_back({ObjectHandle::Of(draw.mesh), ObjectHandle::Of(draw.material),
                             ObjectHandle::Of(draw.camera)});
}

const std::vector<QueuedMeshDraw>& RenderSystem::QueuedMeshDraws() { return S().queued; }

const std::vector<Graphics::DrawnQueuedMesh>& RenderSystem::LastFrameQueuedMeshDraws() { return S().drawnQueued; }

void RenderSystem::ReleaseGpuResources(int64_t instanceId) { S().backend->Release(instanceId); }

void RenderSystem::Reset() {
  State& s = S();
  s.cameras.clear();
  s.renderers.clear();
  s.headlessCollects = true;
  s.stats = RenderStats{};
  s.building = RenderStats{};
  s.current = nullptr;
  s.items.clear();
  s.copyMaterial.Reset();
  s.queued.clear();
  s.queuedHandles.clear();
  s.drawnQueued.clear();
  s.drawnQueuedBuilding.clear();
  // A new null backend starts its draw and blit counters at zero, and references taken from
  // Backend() before are then stale. A real device is kept.
  if (s.backend->isNull()) s.backend = std::make_unique<NullRenderBackend>();
}

}  // namespace engine
