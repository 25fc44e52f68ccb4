#pragma once

#include "engine/core/Component.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

class Mesh;

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter final : public Component {
  ENGINE_TYPE(MeshFilter, Component)

 public:
  MeshFilter() = default;
  ~MeshFilter() override;

  Mesh* sharedMesh() const;
  void SetSharedMesh(Mesh* mesh);
  // This filter's own copy of the mesh, made on first use (edits then stay
  // on this object); destroyed with the filter.
  Mesh* mesh();

 private:
  Ref<Mesh> _mesh;
  Ref<Mesh> _ownCopy;
};

}  // namespace engine
