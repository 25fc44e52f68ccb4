/*
 * Gathers primitives vertex by vertex into batches and merges the finished ones into one triangle
 * mesh and one line mesh for drawing. Begin opens a batch, Vertex moves each point through the top
 * of the matrix stack, and End trims the batch and closes it. Collect reads the batches without
 * removing them, so EndFrame has to come after it. All of this works on one static state that
 * lasts between frames until Reset.
 */
#include "engine/render/ImmediateBatch.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
struct State {
  // Starts with one identity, and PopMatrix never removes the last entry, so back() is valid
  // throughout.
  std::vector<Matrix4x4> stack{Matrix4x4(1.0f)};
  std::vector<ImmediateBatch::Batch> batches;
  bool open = false;
  // Created on first use and refilled by later Collect calls instead of being made anew.
  Ref<Mesh> triangles;
  Ref<Mesh> lines;
  Ref<Material> material;
};
State& S() {
  static State state;
  return state;
}

size_t VerticesPer(EImmediateMode mode) {
  switch (mode) {
    case EImmediateMode::TRIANGLES: return 3;
    case EImmediateMode::QUADS: return 4;
    case EImmediateMode::LINES: return 2;
  }
  return 3;
}
}  // namespace

ENGINE_STATIC_RESET("ImmediateBatch", [] { ImmediateBatch::Reset(); });

// Duplicates the top, so changes made after the push vanish with the matching pop.
void ImmediateBatch::PushMatrix() { S().stack.push_back(S().stack.back()); }

void ImmediateBatch::PopMatrix() {
  auto& stack = S().stack;
  if (stack.size() <= 1) {
    Log::Warning("[ImmediateBatch] PopMatrix without a matching PushMatrix");
    return;
  }
  stack.pop_back();
}

void ImmediateBatch::LoadIdentity() { S().stack.back() = Matrix4x4(1.0f); }
// The new matrix goes on the right and so acts on a vertex first: after a translation, multiplying
// by a scale gives points that are scaled, then moved.
void ImmediateBatch::MultMatrix(const Matrix4x4& m) { S().stack.back() = S().stack.back() * m; }
// The reference points into the stack, so a later PushMatrix may leave it dangling; copy the
// matrix to keep it.
const Matrix4x4& ImmediateBatch::matrix() { return S().stack.back(); }

void ImmediateBatch::Begin(EImmediateMode mode, const Material* material) {
  State& s = S();
  // A batch left open is finished first, because only the last batch can be the open one.
  if (s.open) End();
  Batch b;
  b.mode = mode;
  b.color = material ? material->color() : Color::White();
  s.batches.push_back(std::move(b));
  s.open = true;
}

void ImmediateBatch::Vertex(const Vector3& v) {
  State& s = S();
  if (!s.open) return;
  // Transformed at once, with w = 1 so that translation applies; later matrix changes do not move
  // vertices already emitted.
  s.batches.back().vertices.push_back(Vector3(s.stack.back() * Vector4(v, 1.0f)));
}

void ImmediateBatch::End() {
  State& s = S();
  if (!s.open) return;
  s.open = false;
  Batch& b = s.batches.back();
  const size_t per = VerticesPer(b.mode);
  // Rounds down to whole primitives: 7 vertices in QUADS mode give 7 - 7 % 4 = 4. A batch left
  // with none is removed below.
  b.vertices.resize(b.vertices.size() - b.vertices.size() % per);
  if (b.vertices.empty()) s.batches.pop_back();
}

const std::vector<ImmediateBatch::Batch>& ImmediateBatch::Pending() { return S().batches; }

void ImmediateBatch::Collect(RenderContext& context) {
  State& s = S();
  if (s.batches.empty()) return;
  std::vector<Vector3> tv, lv;
  std::vector<Color> tc, lc;
  std::vector<uint32_t> ti, li;
  for (const Batch& b : s.batches) {
    // Its vertices may still stop in mid-primitive, so it waits until End has trimmed it.
    if (s.open && &b == &s.batches.back()) continue;  // still being written
    const auto& v = b.vertices;
    if (b.mode == EImmediateMode::LINES) {
      for (const Vector3& p : v) {
        li.push_back(static_cast<uint32_t>(lv.size()));
        lv.push_back(p);
        lc.push_back(b.color);
      }
      continue;
    }
    const size_t per = VerticesPer(b.mode);
    for (size_t i = 0; i + per <= v.size(); i += per) {
      // Indices count from where this primitive starts in the merged list. A quad at base 4
      // becomes triangles 4, 5, 6 and 4, 6, 7, sharing the diagonal from 4 to 6.
      const uint32_t base = static_cast<uint32_t>(tv.size());
      for (size_t k = 0; k < per; ++k) {
        tv.push_back(v[i + k]);
        tc.push_back(b.color);
      }
      ti.insert(ti.end(), {base, base + 1, base + 2});
      if (per == 4) ti.insert(ti.end(), {base, base + 2, base + 3});
    }
  }
  if (!s.material) s.material = Material::Create(Shader::Find("DebugDrawShader"), "Immediate");
  // An empty list returns early: the mesh keeps its earlier content but is not added to the
  // context. Otherwise vertices go in first, since SetColors and SetIndices check against them.
  // The identity matrix is right because Vertex has already applied the stack.
  auto fill = [&](Ref<Mesh>& slot, const char* name, std::vector<Vector3>& v, std::vector<Color>& c,
                  std::vector<uint32_t>& idx, EMeshTopology topology) {
    if (v.empty()) return;
    if (!slot) slot = Mesh::Create(name);
    Mesh& mesh = *slot.Get();
    mesh.Clear();
    mesh.SetVertices(std::move(v));
    mesh.SetColors(std::move(c));
    mesh.SetIndices(std::move(idx), topology);
    context.Add(&mesh, s.material.Get(), Matrix4x4(1.0f));
  };
  fill(s.triangles, "ImmediateTriangles", tv, tc, ti, EMeshTopology::TRIANGLES);
  fill(s.lines, "ImmediateLines", lv, lc, li, EMeshTopology::LINES);
}

void ImmediateBatch::EndFrame() {
  State& s = S();
  if (s.open) {
    // Moved aside and put back, so a primitive list begun in this frame can go on receiving
    // vertices in the next.
    Batch open = std::move(s.batches.back());
    s.batches.clear();
    s.batches.push_back(std::move(open));
  } else {
    s.batches.clear();
  }
}

void ImmediateBatch::Reset() {
  State& s = S();
  s.stack.assign(1, Matrix4x4(1.0f));
  s.batches.clear();
  s.open = false;
  s.triangles.Reset();
  s.lines.Reset();
  s.material.Reset();
}

}  // namespace engine
