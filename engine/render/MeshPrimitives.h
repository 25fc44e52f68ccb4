#pragma once

#include <string>

#include "engine/render/Mesh.h"

namespace engine {

class GameObject;

enum class EPrimitiveType { SPHERE, CAPSULE, CYLINDER, CUBE, PLANE, QUAD };

// Meshes of the basic shapes, centred on the origin:
// cube 1 x 1 x 1; sphere of diameter 1; cylinder and capsule of diameter 1
// and height 2 along y; plane 10 x 10 in x-z facing +y; quad 1 x 1 in x-y
// facing -z (towards a camera that looks along +z).
namespace MeshPrimitives {
Mesh* CreateBox(const Vector3& size = Vec3::One);
Mesh* CreateSphere(float radius = 0.5f, int longitudeSegments = 24, int latitudeSegments = 16);
Mesh* CreateCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
Mesh* CreateCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int hemisphereRings = 8);
Mesh* CreatePlane(float size = 10.0f, int subdivisions = 10);
Mesh* CreateQuad(float size = 1.0f);
Mesh* Create(EPrimitiveType type);

// One shared mesh per shape, made on first use.
Mesh* Shared(EPrimitiveType type);
}  // namespace MeshPrimitives

const char* PrimitiveTypeName(EPrimitiveType type);

// A new object named after the shape with a mesh filter (the shared mesh)
// and a mesh renderer with the default material. Colliders are the physics
// module's business and are not added here.
GameObject* CreatePrimitive(EPrimitiveType type);

}  // namespace engine
