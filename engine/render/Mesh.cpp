/*
 * Holds a mesh's vertex arrays and indices and keeps them consistent with each other. SetVertices
 * fixes the vertex count; the other setters check against it and refuse what does not fit, so
 * vertices have to be set first. Changes to the arrays end in Touch, and the bounds are refreshed
 * whenever the vertices are replaced. GPU resources are tied to the instance ID and released by
 * the destructor.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_TYPE(Mesh) {}

Mesh::~Mesh() { RenderSystem::ReleaseGpuResources(GetInstanceID()); }

Mesh* Mesh::Create(std::string name) {
  Mesh* mesh = ObjectTable::Create<Mesh>();
  mesh->SetName(std::move(name));
  return mesh;
}

// The arrays are duplicated, so editing the copy leaves the source alone. The bounds are copied
// with them and need no recalculation.
Mesh* Mesh::CreateCopy(const Mesh& source) {
  Mesh* mesh = Create(source.GetName());
  mesh->_vertices = source._vertices;
  mesh->_normals = source._normals;
  mesh->_colors = source._colors;
  mesh->_uv = source._uv;
  mesh->_indices = source._indices;
  mesh->_topology = source._topology;
  mesh->_bounds = source._bounds;
  return mesh;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  _vertices = std::move(vertices);
  // Attributes survive when the count is unchanged, as when points merely move; otherwise they no
  // longer pair up with the vertices and are dropped.
  if (_normals.size() != _vertices.size()) _normals.clear();
  if (_colors.size() != _vertices.size()) _colors.clear();
  if (_uv.size() != _vertices.size()) _uv.clear();
  // One index past the end discards the whole list. Going from 4 vertices to 3 drops the indices
  // if any of them is 3, while growing the mesh keeps them.
  for (uint32_t i : _indices) {
    if (i >= _vertices.size()) {
      _indices.clear();
      break;
    }
  }
  RecalculateBounds();
  Touch();
}

namespace {
template <typename T>
bool CheckLength(const Mesh& mesh, const std::vector<T>& values, const char* what) {
  // An empty list passes, which is how an attribute is removed.
  if (values.empty() || values.size() == mesh.vertices().size()) return true;
  Log::Error("[Mesh] " + mesh.GetName() + ": " + std::to_string(values.size()) + " " + what + " for " +
             std::to_string(mesh.vertices().size()) + " vertices");
  return false;
}
}  // namespace

// The check comes before the move, so a refused list leaves the old normals in place; SetColors
// and SetUVs work the same way.
bool Mesh::SetNormals(std::vector<Vector3> normals) {
  if (!CheckLength(*this, normals, "normals")) return false;
  _normals = std::move(normals);
  Touch();
  return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
  if (!CheckLength(*this, colors, "colours")) return false;
  _colors = std::move(colors);
  Touch();
  return true;
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
  if (!CheckLength(*this, uv, "texture coordinates")) return false;
  _uv = std::move(uv);
  Touch();
  return true;
}

bool Mesh::SetIndices(std::vector<uint32_t> indices, EMeshTopology topology) {
  const size_t per = topology == EMeshTopology::TRIANGLES ? 3 : 2;
  // 7 indices for triangles leave a remainder of 1 and are refused. An empty list passes and
  // leaves nothing to draw.
  if (indices.size() % per != 0) {
    Log::Error("[Mesh] " + GetName() + ": " + std::to_string(indices.size()) + " indices do not make whole " +
               (per == 3 ? "triangles" : "lines"));
    return false;
  }
  // Every index is checked before anything is stored, because RecalculateNormals reads the
  // vertices through them unchecked.
  for (uint32_t i : indices) {
    if (i >= _vertices.size()) {
      Log::Error("[Mesh] " + GetName() + ": index " + std::to_string(i) + " is out of range for " +
                 std::to_string(_vertices.size()) + " vertices");
      return false;
    }
  }
  _indices = std::move(indices);
  _topology = topology;
  Touch();
  return true;
}

// The topology is left as it was; the next SetIndices sets it.
void Mesh::Clear() {
  _vertices.clear();
  _normals.clear();
  _colors.clear();
  _uv.clear();
  _indices.clear();
  _bounds = Bounds();
  Touch();
}

void Mesh::RecalculateNormals() {
  if (_topology != EMeshTopology::TRIANGLES) return;
  std::vector<Vector3> n(_vertices.size(), Vector3(0));
  for (size_t t = 0; t + 2 < _indices.size(); t += 3) {
    const uint32_t a = _indices[t], b = _indices[t + 1], c = _indices[t + 2];
    // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out.
    const Vector3 face = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
    // The face vector is not normalized: its length is twice the triangle's area, so larger
    // triangles weigh more in the normals of shared vertices.
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (Vector3& v : n) {
    const float len = glm::length(v);
    // A vertex that no triangle uses, or whose faces cancel out, has almost no length and gets
    // straight up instead of a division by zero.
    v = len > 1e-12f ? v / len : Vector3(0, 1, 0);
  }
  _normals = std::move(n);
  Touch();
}

void Mesh::RecalculateBounds() {
  if (_vertices.empty()) {
    _bounds = Bounds();
    return;
  }
  // Starts from the first vertex, not from zero, so a mesh far from the origin does not get a box
  // stretching back to it.
  Vector3 lo = _vertices[0], hi = _vertices[0];
  for (const Vector3& v : _vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  _bounds.SetMinMax(lo, hi);
}

// Counts the elements in use, not the capacity the vectors have reserved.
size_t Mesh::memorySize() const {
  return _vertices.size() * sizeof(Vector3) + _normals.size() * sizeof(Vector3) + _colors.size() * sizeof(Color) +
         _uv.size() * sizeof(Vector2) + _indices.size() * sizeof(uint32_t);
}

}  // namespace engine
