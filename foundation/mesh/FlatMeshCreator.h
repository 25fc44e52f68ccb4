#pragma once

// Builds a flat grid mesh of quads covering a rectangle, row by row from
// its top-left corner.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {
class Mesh;
}

namespace VeltoEngine {

class FlatMeshCreator {
 public:
  class MeshParameters {
    ENGINE_STRUCT(MeshParameters)
    engine::Vector2 _meshSize{1, 1};     // width and height of the rectangle
    engine::Vector2 _quadSize{1, 1};     // width and height of one quad
    engine::Vector2 _textureSize{1, 1};  // covered by one texture repeat
    engine::Vector3 _xAxis{1, 0, 0};     // direction of the width
    engine::Vector3 _yAxis{0, 1, 0};     // direction of the height
  };

  // The arrays a mesh is made from.
  struct MeshData {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Color> colors;
    std::vector<engine::Vector2> uv;
    std::vector<uint32_t> indices;
  };

  // Grids above this many vertices are refused.
  static constexpr int64_t MAX_VERTICES = 1 << 20;

  // Quads across and down (whole quads, so the grid may reach past the
  // rectangle to the right and at the bottom). Sizes that are not finite, a
  // quad or texture size that is not positive, a negative mesh size or a
  // grid above MAX_VERTICES give empty arrays, a (0, 0) resolution and a
  // logged error.
  static MeshData BuildMeshData(const MeshParameters& meshParams, std::pair<int, int>& resolution);
  // A new engine mesh of those arrays; nullptr when they are refused.
  static engine::Mesh* CreateMesh(const MeshParameters& meshParams, std::pair<int, int>& resolution);
};

}  // namespace VeltoEngine
