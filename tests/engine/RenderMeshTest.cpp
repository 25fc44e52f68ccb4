/*
 * Builds meshes as ready-made primitives, from arrays and inside primitive game objects, and
 * checks the geometry and ownership that result. Primitive winding is judged by taking a cross
 * product per triangle and comparing it with an outward direction and the stored normals. The
 * array test uses the mesh's version number to tell a refused change from an accepted one. The
 * last tests follow the shared primitive through a filter to world bounds, and to a private copy
 * that ends with its object.
 */
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace engine;

class RenderMeshTest : public engine::testing::EngineTest {};

// Here t is the offset of a triangle's first index, not a triangle number, so callers step by
// three. The result is not normalised: its length is twice the triangle's area, and zero for a
// degenerate one. Corners (0,0,0), (0,1,0), (1,0,0) give (0,1,0) x (1,0,0) = (0,0,-1).
Vector3 FaceNormal(const Mesh& m, size_t t) {
  const auto& v = m.vertices();
  const auto& i = m.indices();
  return glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]);
}

TEST_F(RenderMeshTest, PrimitivesHaveTheirSizeAndEveryFaceWindsClockwiseSeenFromOutside) {
  struct Case {
    EPrimitiveType type;
    Vector3 size;
    Vector3 flatNormal;  // for the flat shapes, else zero
  };
  const std::vector<Case> cases = {
      {EPrimitiveType::CUBE, {1, 1, 1}, {}},      {EPrimitiveType::SPHERE, {1, 1, 1}, {}},
      {EPrimitiveType::CYLINDER, {1, 2, 1}, {}},  {EPrimitiveType::CAPSULE, {1, 2, 1}, {}},
      {EPrimitiveType::PLANE, {10, 0, 10}, {0, 1, 0}}, {EPrimitiveType::QUAD, {1, 1, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PrimitiveTypeName(c.type));
    const Mesh* m = MeshPrimitives::Create(c.type);
    const Vector3 size = m->bounds().size();
    EXPECT_NEAR(size.x, c.size.x, 1e-4f);
    EXPECT_NEAR(size.y, c.size.y, 1e-4f);
    EXPECT_NEAR(size.z, c.size.z, 1e-4f);
    EXPECT_NEAR(glm::length(m->bounds().center), 0.0f, 1e-4f);
    // These stop the test instead of merely failing it, because the loop below reads normals by
    // vertex index and takes indices three at a time.
    ASSERT_EQ(m->normals().size(), m->vertices().size());
    ASSERT_EQ(m->uv().size(), m->vertices().size());
    ASSERT_GT(m->indices().size(), 0u);
    ASSERT_EQ(m->indices().size() % 3, 0u);
    size_t wrong = 0;
    for (size_t t = 0; t < m->indices().size(); t += 3) {
      const auto& v = m->vertices();
      const auto& i = m->indices();
      // For a solid centred on the origin the centroid itself points outward. A flat shape lies in
      // a plane through the origin, where that dot product would be zero, so its normal comes from
      // the table.
      const Vector3 centroid = (v[i[t]] + v[i[t + 1]] + v[i[t + 2]]) / 3.0f;
      // In the left-handed world a face wound clockwise, as seen from its
      // front, has (b - a) x (c - a) pointing at the viewer.
      const Vector3 outward = glm::length(c.flatNormal) > 0 ? c.flatNormal : centroid;
      // Zero counts as wrong too, which also catches triangles without area.
      if (glm::dot(FaceNormal(*m, t), outward) <= 0) ++wrong;
      for (int k = 0; k < 3; ++k)
        if (glm::dot(m->normals()[i[t + k]], FaceNormal(*m, t)) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(RenderMeshTest, SharedPrimitivesAreMadeOnceAndComeBackAfterTheirDestruction) {
  Mesh* cube = MeshPrimitives::Shared(EPrimitiveType::CUBE);
  EXPECT_EQ(MeshPrimitives::Shared(EPrimitiveType::CUBE), cube);
  // Six faces with four corners each: corners are not shared between faces, so each face can keep
  // its own flat normal.
  EXPECT_EQ(cube->vertexCount(), 24);
  DestroyImmediate(cube);
  Mesh* again = MeshPrimitives::Shared(EPrimitiveType::CUBE);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->IsAlive());
}

TEST_F(RenderMeshTest, MeshFromArraysRefusesInconsistentDataAndKeepsWhatWasThere) {
  Mesh* m = Mesh::Create("Tri");
  m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  ASSERT_TRUE(m->SetIndices({0, 1, 2}));
  // A refused setter must leave this number as it is, as well as the data.
  const uint64_t version = m->version();

  EXPECT_FALSE(m->SetIndices({0, 1, 3}));  // no vertex 3
  EXPECT_TRUE(log().Contains(LogType::Error, "index 3 is out of range"));
  EXPECT_FALSE(m->SetIndices({0, 1}));  // not a whole triangle
  EXPECT_FALSE(m->SetColors({Color::Red()}));
  EXPECT_FALSE(m->SetUVs({{0, 0}, {1, 1}}));
  EXPECT_EQ(m->indices(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(m->version(), version);

  // Four indices are no whole number of triangles but make two lines, so the topology decides
  // which counts are accepted.
  EXPECT_TRUE(m->SetIndices({0, 1, 1, 2}, EMeshTopology::LINES));
  EXPECT_EQ(m->topology(), EMeshTopology::LINES);
  // The whole index list goes, not just the pair that used the lost vertex.
  m->SetVertices({{0, 0, 0}, {1, 1, 1}});  // index 2 no longer exists
  EXPECT_TRUE(m->indices().empty());
  EXPECT_GT(m->version(), version);
}

TEST_F(RenderMeshTest, RecalculatedNormalsPointAtTheSideTheFaceIsSeenFrom) {
  // Clockwise seen from a viewer at -z looking along +z.
  Mesh* m = Mesh::Create();
  m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m->SetIndices({0, 1, 2});
  m->RecalculateNormals();
  for (const Vector3& n : m->normals()) {
    EXPECT_NEAR(n.z, -1.0f, 1e-6f);
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
  }
  m->RecalculateBounds();
  EXPECT_EQ(m->bounds().min(), Vector3(0, 0, 0));
  EXPECT_EQ(m->bounds().max(), Vector3(1, 1, 0));
  // Three positions and three normals of 12 bytes plus three 4-byte indices make 84; the absent
  // UVs and colours add nothing.
  EXPECT_EQ(m->memorySize(), 3 * sizeof(Vector3) * 2 + 3 * sizeof(uint32_t));
}

TEST_F(RenderMeshTest, CreatePrimitiveGivesAFilterWithTheSharedMeshAndTheDefaultMaterial) {
  GameObject* go = CreatePrimitive(EPrimitiveType::SPHERE);
  EXPECT_EQ(go->GetName(), "Sphere");
  ASSERT_NE(go->GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh(), MeshPrimitives::Shared(EPrimitiveType::SPHERE));
  ASSERT_NE(go->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(go->GetComponent<MeshRenderer>()->sharedMaterial(), Material::Default());
  EXPECT_EQ(Material::Default()->shader()->GetName(), "Standard");
  // World bounds follow the transform.
  go->transform()->SetPosition({5, 0, 0});
  go->transform()->SetLocalScale({2, 2, 2});
  // No frame is stepped after the move, so the bounds must come from the current transform.
  const Bounds b = go->GetComponent<MeshRenderer>()->bounds();
  EXPECT_NEAR(b.center.x, 5.0f, 1e-5f);
  EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
}

TEST_F(RenderMeshTest, FilterMeshIsAnOwnCopyThatLeavesTheSharedMeshAlone) {
  GameObject* a = CreatePrimitive(EPrimitiveType::CUBE);
  GameObject* b = CreatePrimitive(EPrimitiveType::CUBE);
  // The first call makes the copy and later calls return that same one.
  Mesh* own = a->GetComponent<MeshFilter>()->mesh();
  EXPECT_NE(own, MeshPrimitives::Shared(EPrimitiveType::CUBE));
  EXPECT_EQ(a->GetComponent<MeshFilter>()->mesh(), own);
  own->Clear();
  EXPECT_EQ(b->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 24);
  // The reference tells when the mesh is gone, which the raw pointer cannot.
  const Ref<Mesh> ref(own);
  DestroyImmediate(a);
  StepFrame();
  EXPECT_FALSE(ref);
}

}  // namespace
