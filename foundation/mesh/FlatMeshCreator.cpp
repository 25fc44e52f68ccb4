/*
 * Checks the grid parameters, counts whole quads and fills parallel vertex, uv, normal and colour
 * arrays plus a triangle index list. CreateMesh moves those arrays into an engine mesh and takes
 * an empty vertex array as the sign of refusal. That works because an accepted grid has at least
 * one vertex, even for a mesh size of zero.
 */
#include "foundation/mesh/FlatMeshCreator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

ENGINE_REGISTER_STRUCT(VeltoEngine::FlatMeshCreator::MeshParameters) {
  using P = VeltoEngine::FlatMeshCreator::MeshParameters;
  t.Field("_meshSize", &P::_meshSize);
  t.Field("_quadSize", &P::_quadSize);
  t.Field("_textureSize", &P::_textureSize);
  t.Field("_xAxis", &P::_xAxis);
  t.Field("_yAxis", &P::_yAxis);
}

namespace VeltoEngine {

namespace {
constexpr const char* LOG_TAG = "[FlatMeshCreator] ";

bool Finite(const engine::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

FlatMeshCreator::MeshData FlatMeshCreator::BuildMeshData(const MeshParameters& p, std::pair<int, int>& resolution) {
  resolution = {0, 0};
  MeshData data;
  const bool valid = Finite(p._meshSize) && Finite(p._quadSize) && Finite(p._textureSize) && Finite(p._xAxis) &&
                     Finite(p._yAxis) && p._quadSize.x > 0 && p._quadSize.y > 0 && p._textureSize.x > 0 &&
                     p._textureSize.y > 0 && p._meshSize.x >= 0 && p._meshSize.y >= 0;
  if (!valid) {
    engine::Log::Error(std::string(LOG_TAG) + "CreateMesh: Invalid mesh parameters");
    return data;
  }
  // A width of 2.5 with quads 1 wide gives ceil(2.5) = 3 quads, so the last column passes the
  // right edge by 0.5.
  const double across = std::ceil(static_cast<double>(p._meshSize.x) / p._quadSize.x);
  const double down = std::ceil(static_cast<double>(p._meshSize.y) / p._quadSize.y);
  // Compared in double and before the int casts, since a huge ratio would not fit an int. 1023 by
  // 1023 quads need 1024 * 1024 = 1048576 vertices, which just passes.
  if ((across + 1) * (down + 1) > static_cast<double>(MAX_VERTICES)) {
    engine::Log::Error(std::string(LOG_TAG) + "CreateMesh: Grid too large");
    return data;
  }
  const int count = static_cast<int>(across);
  const int rows = static_cast<int>(down);
  resolution = {count, rows};

  // The rectangle is centred on zero: size (4, 2) with the default axes starts at (-2, 1, 0).
  const engine::Vector3 origin = -(p._meshSize.x / 2) * p._xAxis + (p._meshSize.y / 2) * p._yAxis;
  // The default axes give (0, 0, -1). The length is 1 only for perpendicular unit axes.
  const engine::Vector3 normal = glm::cross(p._yAxis, p._xAxis);
  const size_t vertexCount = static_cast<size_t>(count + 1) * static_cast<size_t>(rows + 1);
  data.vertices.reserve(vertexCount);
  data.uv.reserve(vertexCount);
  for (int r = 0; r <= rows; ++r) {
    for (int k = 0; k <= count; ++k) {
      data.vertices.push_back(origin + static_cast<float>(k) * p._quadSize.x * p._xAxis -
                              static_cast<float>(r) * p._quadSize.y * p._yAxis);
      // rows - r puts v = 0 on the bottom row.
      data.uv.emplace_back(static_cast<float>(k) * p._quadSize.x / p._textureSize.x,
                           static_cast<float>(rows - r) * p._quadSize.y / p._textureSize.y);
    }
  }
  data.normals.assign(vertexCount, normal);
  data.colors.assign(vertexCount, engine::Color::White());

  const auto width = static_cast<uint32_t>(count + 1);
  data.indices.reserve(static_cast<size_t>(count) * static_cast<size_t>(rows) * 6);
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < count; ++k) {
      const uint32_t v = static_cast<uint32_t>(r) * width + static_cast<uint32_t>(k);
      // Both triangles wind so that the cross product of their first two edges points along the
      // normal. With two quads across, width is 3 and the first quad gives 0, 1, 3 and 1, 4, 3.
      data.indices.insert(data.indices.end(), {v, v + 1, v + width, v + 1, v + width + 1, v + width});
    }
  }
  return data;
}

engine::Mesh* FlatMeshCreator::CreateMesh(const MeshParameters& meshParams, std::pair<int, int>& resolution) {
  MeshData data = BuildMeshData(meshParams, resolution);
  if (data.vertices.empty()) return nullptr;
  engine::Mesh* mesh = engine::Mesh::Create("FlatMesh");
  mesh->SetVertices(std::move(data.vertices));
  mesh->SetNormals(std::move(data.normals));
  mesh->SetColors(std::move(data.colors));
  mesh->SetUVs(std::move(data.uv));
  mesh->SetIndices(std::move(data.indices));
  return mesh;
}

}  // namespace VeltoEngine
