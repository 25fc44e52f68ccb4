#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Bounds.h"

namespace engine {

enum class EMeshTopology { TRIANGLES, LINES };

// Geometry made in code: positions with optional normals, colours and
// texture coordinates, and an index list. Triangles wind clockwise seen from
// their front, as suits the left-handed world.
class Mesh final : public Object {
  ENGINE_TYPE(Mesh, Object)

 public:
  Mesh() = default;
  ~Mesh() override;

  // A new mesh owned by the engine.
  static Mesh* Create(std::string name = "Mesh");
  // A copy of `source` (same name), owned by the engine.
  static Mesh* CreateCopy(const Mesh& source);

  const std::vector<Vector3>& vertices() const { return _vertices; }
  const std::vector<Vector3>& normals() const { return _normals; }
  const std::vector<Color>& colors() const { return _colors; }
  const std::vector<Vector2>& uv() const { return _uv; }
  const std::vector<uint32_t>& indices() const { return _indices; }
  const std::vector<uint32_t>& triangles() const { return _indices; }
  EMeshTopology topology() const { return _topology; }

  // Setting the vertices drops attribute arrays of another length.
  void SetVertices(std::vector<Vector3> vertices);
  // Attribute arrays must match the vertex count; others are refused with an error.
  bool SetNormals(std::vector<Vector3> normals);
  bool SetColors(std::vector<Color> colors);
  bool SetUVs(std::vector<Vector2> uv);
  // Indices must name existing vertices and come in whole primitives;
  // otherwise they are refused with an error and the old ones stay.
  bool SetIndices(std::vector<uint32_t> indices, EMeshTopology topology = EMeshTopology::TRIANGLES);
  bool SetTriangles(std::vector<uint32_t> triangles) { return SetIndices(std::move(triangles)); }
  void Clear();

  // Face normals averaged per vertex (triangles only).
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return _bounds; }

  int vertexCount() const { return static_cast<int>(_vertices.size()); }
  int subMeshCount() const { return 1; }
  // Bytes of the vertex and index data.
  size_t memorySize() const;
  // Counts every change; the GPU copy is refreshed when it moves.
  uint64_t version() const { return _version; }

 private:
  void Touch() { ++_version; }

  std::vector<Vector3> _vertices;
  std::vector<Vector3> _normals;
  std::vector<Color> _colors;
  std::vector<Vector2> _uv;
  std::vector<uint32_t> _indices;
  EMeshTopology _topology = EMeshTopology::TRIANGLES;
  Bounds _bounds;
  uint64_t _version = 1;
};

}  // namespace engine
