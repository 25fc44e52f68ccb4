/*
 * Builds the meshes of the basic shapes and puts them on new objects. The shape functions fill a
 * local Builder with vertices and triangles, some through Face or RoundBody, and Build moves the
 * arrays into a new Mesh. Shared keeps one mesh per shape in a static array, which the reset hook
 * empties. CreatePrimitive hands out that shared mesh, so objects of one shape use the same
 * geometry until something asks a filter for its own copy.
 */
#include "engine/render/MeshPrimitives.h"

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Collects vertices and triangles; every triangle is turned to face the
// side its vertex normals point to, so the shapes below need not care about
// the order in which they list corners.
struct Builder {
  // The three vertex arrays grow in step through Add, so one index names the same vertex in each.
  std::vector<Vector3> v;
  std::vector<Vector3> n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> idx;

  uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    // For corners listed clockwise as seen from the front, this cross product points to the viewer
    // in the left-handed world.
    const Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
    if (glm::length(face) < 1e-12f) return;  // degenerate (at a pole)
    const Vector3 out = n[a] + n[b] + n[c];
    if (glm::dot(face, out) < 0) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
  }
  // The split runs along a-c, so the corners must follow the outline; either direction will do, as
  // Tri turns each half itself.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a-b-c-d around the edge
    Tri(a, b, c);
    Tri(a, c, d);
  }
  Mesh* Build(const char* name) {
    Mesh* mesh = Mesh::Create(name);
    // Vertices go first: Mesh checks the normals and texture coordinates against their count and
    // the indices against their range. The moves empty the builder, so it is good for one Build.
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUVs(std::move(uv));
    mesh->SetIndices(std::move(idx));
    return mesh;
  }
};

// A flat face with outward normal `normal`; `up` and `right` span it.
void Face(Builder& b, const Vector3& centre, const Vector3& normal, const Vector3& up, const Vector3& right) {
  // Both vectors are half edges: with up (0, 1, 0) and right (2, 0, 0) the face is 4 wide and 2
  // high.
  const uint32_t bl = b.Add(centre - right - up, normal, {0, 0});
  const uint32_t tl = b.Add(centre - right + up, normal, {0, 1});
  const uint32_t tr = b.Add(centre + right + up, normal, {1, 1});
  const uint32_t br = b.Add(centre + right - up, normal, {1, 0});
  b.Quad(bl, tl, tr, br);
}

// Rings of a sphere from the south pole to the north pole; rings of the
// northern half are lifted by `stretch`, the southern lowered (a capsule).
void RoundBody(Builder& b, float radius, float stretch, int lon, int lat, float height) {
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int j = 0; j <= lat; ++j) {
    const float theta = -kPi / 2 + kPi * static_cast<float>(j) / static_cast<float>(lat);
    // The small tolerance keeps the equator ring at height 0 when rounding leaves theta just off
    // zero.
    const float lift = theta > 1e-6f ? stretch : (theta < -1e-6f ? -stretch : 0.0f);
    // The last vertex of a ring lies where the first does but has u = 1 instead of 0, so the
    // texture does not run backwards across the last segment.
    for (int i = 0; i <= lon; ++i) {
      const float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(lon);
      const Vector3 dir(std::cos(theta) * std::sin(phi), std::sin(theta), std::cos(theta) * std::cos(phi));
      const Vector3 p = dir * radius + Vector3(0, lift, 0);
      // With a height, v follows y, so the stretched middle of a capsule takes its true share of
      // the texture; with 0 it follows the ring number.
      const float vCoord = height > 0 ? (p.y + height / 2) / height : static_cast<float>(j) / static_cast<float>(lat);
      b.Add(p, dir, {static_cast<float>(i) / static_cast<float>(lon), vCoord});
    }
  }
  const uint32_t row = static_cast<uint32_t>(lon + 1);
  for (int j = 0; j < lat; ++j)
    for (int i = 0; i < lon; ++i) {
      const uint32_t a = first + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
      b.Quad(a, a + 1, a + 1 + row, a + row);
    }
}
}  // namespace

namespace MeshPrimitives {

Mesh* CreateBox(const Vector3& size) {
  Builder b;
  const Vector3 h = size * 0.5f;
  // Each face has four vertices of its own, 24 in all, because a corner shared by three faces
  // would need three normals.
  Face(b, {0, 0, h.z}, {0, 0, 1}, {0, h.y, 0}, {h.x, 0, 0});
  Face(b, {0, 0, -h.z}, {0, 0, -1}, {0, h.y, 0}, {h.x, 0, 0});
  Face(b, {h.x, 0, 0}, {1, 0, 0}, {0, h.y, 0}, {0, 0, h.z});
  Face(b, {-h.x, 0, 0}, {-1, 0, 0}, {0, h.y, 0}, {0, 0, h.z});
  Face(b, {0, h.y, 0}, {0, 1, 0}, {0, 0, h.z}, {h.x, 0, 0});
  Face(b, {0, -h.y, 0}, {0, -1, 0}, {0, 0, h.z}, {h.x, 0, 0});
  return b.Build("Cube");
}

Mesh* CreateSphere(float radius, int longitudeSegments, int latitudeSegments) {
  Builder b;
  RoundBody(b, radius, 0.0f, std::max(3, longitudeSegments), std::max(2, latitudeSegments), 0.0f);
  return b.Build("Sphere");
}

Mesh* CreateCapsule(float radius, float height, int segments, int hemisphereRings) {
  Builder b;
  // With radius 0.5 and height 2 each half moves 0.5 off the middle, so the top lies at 0.5 + 0.5
  // = 1. A height below the diameter gives a plain sphere.
  const float stretch = std::max(0.0f, height / 2 - radius);
  const int rings = std::max(1, hemisphereRings);
  // Doubling the rings makes the count even, which puts one ring on the equator between the
  // halves.
  RoundBody(b, radius, stretch, std::max(3, segments), rings * 2, std::max(height, 2 * radius));
  return b.Build("Capsule");
}

Mesh* CreateCylinder(float radius, float height, int segments) {
  Builder b;
  segments = std::max(3, segments);
  const float h = height / 2;
  const uint32_t side = static_cast<uint32_t>(b.v.size());
  for (int i = 0; i <= segments; ++i) {
    const float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vector3 dir(std::sin(phi), 0, std::cos(phi));
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    b.Add(dir * radius + Vector3(0, -h, 0), dir, {u, 0});
    b.Add(dir * radius + Vector3(0, h, 0), dir, {u, 1});
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
    // Vertices alternate bottom and top, so segment i starts at 2 * i and its neighbour two
    // further on.
    const uint32_t a = side + 2 * i;
    b.Quad(a, a + 1, a + 3, a + 2);
  }
  for (float sign : {-1.0f, 1.0f}) {
    const Vector3 normal(0, sign, 0);
    const uint32_t centre = b.Add({0, sign * h, 0}, normal, {0.5f, 0.5f});
    const uint32_t ring = static_cast<uint32_t>(b.v.size());
    for (int i = 0; i <= segments; ++i) {
      const float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const Vector3 dir(std::sin(phi), 0, std::cos(phi));
      b.Add(dir * radius + Vector3(0, sign * h, 0), normal, {0.5f + dir.x * 0.5f, 0.5f + dir.z * 0.5f});
    }
    // Phi runs from +z towards +x, so this order faces +y; Tri turns over the triangles of the
    // bottom cap.
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) b.Tri(centre, ring + i, ring + i + 1);
  }
  return b.Build("Cylinder");
}

Mesh* CreatePlane(float size, int subdivisions) {
  Builder b;
  subdivisions = std::max(1, subdivisions);
  const uint32_t row = static_cast<uint32_t>(subdivisions + 1);
  for (int j = 0; j <= subdivisions; ++j)
    for (int i = 0; i <= subdivisions; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(subdivisions);
      const float w = static_cast<float>(j) / static_cast<float>(subdivisions);
      b.Add({(u - 0.5f) * size, 0, (w - 0.5f) * size}, {0, 1, 0}, {u, w});
    }
  for (uint32_t j = 0; j < static_cast<uint32_t>(subdivisions); ++j)
    for (uint32_t i = 0; i < static_cast<uint32_t>(subdivisions); ++i) {
      const uint32_t a = j * row + i;
      b.Quad(a, a + row, a + row + 1, a + 1);
    }
  return b.Build("Plane");
}

Mesh* CreateQuad(float size) {
  Builder b;
  const float h = size / 2;
  // Seen from its front (from -z) +x is right, so u grows along +x.
  Face(b, {0, 0, 0}, {0, 0, -1}, {0, h, 0}, {h, 0, 0});
  return b.Build("Quad");
}

Mesh* Create(EPrimitiveType type) {
  switch (type) {
    case EPrimitiveType::SPHERE: return CreateSphere();
    case EPrimitiveType::CAPSULE: return CreateCapsule();
    case EPrimitiveType::CYLINDER: return CreateCylinder();
    case EPrimitiveType::CUBE: return CreateBox();
    case EPrimitiveType::PLANE: return CreatePlane();
    case EPrimitiveType::QUAD: return CreateQuad();
  }
  return CreateBox();
}

namespace {
std::array<Ref<Mesh>, 6>& SharedMeshes() {
  static std::array<Ref<Mesh>, 6> meshes;
  return meshes;
}
}  // namespace

Mesh* Shared(EPrimitiveType type) {
  // The enum value is the index, so it must lie in 0 to 5, and a new shape needs a larger array.
  Ref<Mesh>& slot = SharedMeshes()[static_cast<size_t>(type)];
  if (!slot) slot = Create(type);
  return slot.Get();
}

}  // namespace MeshPrimitives

ENGINE_STATIC_RESET("MeshPrimitives", [] {
  for (Ref<Mesh>& m : MeshPrimitives::SharedMeshes()) m.Reset();
});

const char* PrimitiveTypeName(EPrimitiveType type) {
  switch (type) {
    case EPrimitiveType::SPHERE: return "Sphere";
    case EPrimitiveType::CAPSULE: return "Capsule";
    case EPrimitiveType::CYLINDER: return "Cylinder";
    case EPrimitiveType::CUBE: return "Cube";
    case EPrimitiveType::PLANE: return "Plane";
    case EPrimitiveType::QUAD: return "Quad";
  }
  return "Primitive";
}

GameObject* CreatePrimitive(EPrimitiveType type) {
  GameObject* go = GameObject::Create(PrimitiveTypeName(type));
  go->AddComponent<MeshFilter>()->SetSharedMesh(MeshPrimitives::Shared(type));
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Default());
  return go;
}

}  // namespace engine
