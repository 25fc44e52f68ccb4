/*
 * Gathers line segments in one shared list and turns them into a single line mesh when a camera is
 * drawn. Lines stay in the list until EndFrame finds them expired, so Collect must run before
 * EndFrame or one-frame lines vanish undrawn. Hiding lines stops the drawing, not the expiry.
 */
#include "engine/render/DebugLines.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
struct State {
  std::vector<DebugLine> lines;
  bool visible = true;
  bool gizmos = false;
  Ref<Mesh> mesh;
  Ref<Material> material;
};
// Built on first use, so lines can be added during static start-up.
State& S() {
  static State state;
  return state;
}
}  // namespace

ENGINE_STATIC_RESET("DebugLines", [] { DebugLines::Reset(); });

void DebugLines::Add(const Vector3& start, const Vector3& end, const Color& color, float durationSeconds) {
  const double now = Time::realtimeSinceStartup();
  // A negative, NaN or infinite duration counts as none. At time 12.5, a duration of 2 expires at
  // 14.5, while a line without one stores 0 and goes at the next EndFrame.
  const double duration = std::isfinite(durationSeconds) && durationSeconds > 0 ? durationSeconds : 0.0;
  S().lines.push_back({start, end, color, duration > 0 ? now + duration : 0.0, false});
}

void DebugLines::AddGizmo(const Vector3& start, const Vector3& end, const Color& color) {
  S().lines.push_back({start, end, color, 0.0, true});
}

const std::vector<DebugLine>& DebugLines::Lines() { return S().lines; }
bool DebugLines::visible() { return S().visible; }
void DebugLines::SetVisible(bool visible) { S().visible = visible; }
bool DebugLines::gizmosVisible() { return S().gizmos; }
void DebugLines::SetGizmosVisible(bool visible) { S().gizmos = visible; }

void DebugLines::Collect(RenderContext& context) {
  State& s = S();
  if (!s.visible || s.lines.empty()) return;
  std::vector<Vector3> vertices;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  for (const DebugLine& l : s.lines) {
    if (l.gizmo && !s.gizmos) continue;
    // Taken before the two points are added, so the third segment drawn gets indices 4 and 5.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {l.start, l.end});
    colors.insert(colors.end(), {l.color, l.color});
    indices.insert(indices.end(), {base, base + 1});
  }
  // The list may hold nothing but gizmo lines that are switched off.
  if (vertices.empty()) return;
  if (!s.mesh) s.mesh = Mesh::Create("DebugLines");
  if (!s.material) s.material = Material::Create(Shader::Find("DebugDrawShader"), "DebugLines");
  Mesh& mesh = *s.mesh.Get();
  // One mesh is refilled on each call and the context gets a raw pointer to it, so State keeps it
  // alive afterwards and another Collect overwrites its contents.
  mesh.Clear();
  mesh.SetVertices(std::move(vertices));
  mesh.SetColors(std::move(colors));
  mesh.SetIndices(std::move(indices), EMeshTopology::LINES);
  // The points are already in world space, hence the identity matrix.
  context.Add(&mesh, s.material.Get(), Matrix4x4(1.0f));
}

void DebugLines::EndFrame() {
  const double now = Time::realtimeSinceStartup();
  auto& lines = S().lines;
  lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const DebugLine& l) { return l.expiresAt <= now; }),
              lines.end());
}

void DebugLines::Reset() {
  State& s = S();
  s.lines.clear();
  s.visible = true;
  s.gizmos = false;
  // Drops the references too, so the next Collect creates both again.
  s.mesh.Reset();
  s.material.Reset();
}

}  // namespace engine
