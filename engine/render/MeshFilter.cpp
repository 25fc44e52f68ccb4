/*
 * Keeps the mesh a filter shows and, once asked for, a private copy that the filter releases
 * itself.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/Mesh.h"

namespace engine {

ENGINE_REGISTER_TYPE(MeshFilter) { t.Field("sharedMesh", &MeshFilter::_mesh); }

MeshFilter::~MeshFilter() {
  if (Mesh* copy = _ownCopy.Get()) ObjectTable::Get().Release(copy);
}

Mesh* MeshFilter::sharedMesh() const { return _mesh.Get(); }
void MeshFilter::SetSharedMesh(Mesh* mesh) { _mesh = mesh; }

Mesh* MeshFilter::mesh() {
  Mesh* current = _mesh.Get();
  // After SetSharedMesh names another mesh this test fails, so a fresh copy replaces the old one.
  if (current && current == _ownCopy.Get()) return current;
  Mesh* copy = current ? Mesh::CreateCopy(*current) : Mesh::Create("Mesh");
  if (Mesh* old = _ownCopy.Get()) ObjectTable::Get().Release(old);
  _ownCopy = copy;
  _mesh = copy;
  return copy;
}

}  // namespace engine
