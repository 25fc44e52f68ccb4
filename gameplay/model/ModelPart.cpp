/*
 * Builds a model piece's mesh, renderer and material when its object wakes, then colours it. Awake
 * can settle the piece's own colour and that of a forklift or box above it. The conveyor tint
 * depends on the level's objectives, so Start repaints the material that Awake kept in _material.
 * OnDestroy destroys that material but leaves the mesh alone, since it comes from a shared set.
 */
#include "gameplay/model/ModelPart.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/forklift/ForkLift.h"
#include "gameplay/level/GameController.h"
#include "gameplay/level/LevelData.h"
#include "gameplay/warehouse/Box.h"
#include "gameplay/warehouse/Conveyor.h"

// The numbers repeat the enumerators' implicit values, so reordering or inserting a shape in
// EShape needs the same change here.
ENGINE_REGISTER_ENUM(ModelPart::EShape, {{"BOX", 0}, {"CYLINDER", 1}, {"SPHERE", 2}, {"CAPSULE", 3}, {"PLANE", 4}});

ENGINE_REGISTER_ENUM(ModelPart::ETint, {{"NONE", 0}, {"FORKLIFT", 1}, {"BOX", 2}, {"CONVEYOR", 3}});

ENGINE_REGISTER_TYPE(ModelPart) {
  t.Field("_tint", &ModelPart::_tint);
  t.Field("_shape", &ModelPart::_shape);
  t.Field("_colour", &ModelPart::_colour);
  t.Field("_materialName", &ModelPart::_materialName);
  t.Field("_skinned", &ModelPart::_skinned);
  t.Field("_unlit", &ModelPart::_unlit);
}

namespace {
// BOX leaves the switch for the final return, so a value outside the enumeration also becomes a
// cube.
engine::EPrimitiveType PrimitiveOf(ModelPart::EShape shape) {
  switch (shape) {
    case ModelPart::EShape::CYLINDER: return engine::EPrimitiveType::CYLINDER;
    case ModelPart::EShape::SPHERE: return engine::EPrimitiveType::SPHERE;
    case ModelPart::EShape::CAPSULE: return engine::EPrimitiveType::CAPSULE;
    case ModelPart::EShape::PLANE: return engine::EPrimitiveType::PLANE;
    case ModelPart::EShape::BOX: break;
  }
  return engine::EPrimitiveType::CUBE;
}
}  // namespace

void ModelPart::Awake() {
  engine::GameObject* go = gameObject();
  engine::Mesh* mesh = engine::MeshPrimitives::Shared(PrimitiveOf(_shape));
  engine::Renderer* renderer = nullptr;
  if (_skinned) {
    auto* skinned = go->AddComponent<engine::SkinnedMeshRenderer>();
    if (skinned) skinned->SetSharedMesh(mesh);
    renderer = skinned;
  } else {
    // A filter or renderer already on the object is reused, and one is added only when absent.
    auto* filter = go->GetComponent<engine::MeshFilter>();
    if (!filter) filter = go->AddComponent<engine::MeshFilter>();
    if (filter) filter->SetSharedMesh(mesh);
    renderer = go->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = go->AddComponent<engine::MeshRenderer>();
  }
  // Leaving here keeps _material empty, which Start and OnDestroy both test for.
  if (!renderer) return;
  engine::Material* material = engine::Material::Create(_unlit ? "Unlit/Color" : "Standard", _materialName);
  // The piece's own colour stands when no forklift or box is found above it, and for a conveyor
  // piece until Start runs.
  engine::Color colour = _colour;
  if (_tint == ETint::FORKLIFT) {
    if (const ForkLift* forkLift = GetComponentInParent<ForkLift>()) colour = Box::ColourOf(forkLift->_colour);
  } else if (_tint == ETint::BOX) {
    if (const Box* box = GetComponentInParent<Box>()) colour = Box::ColourOf(box->_colour);
  }
  material->SetColor(colour);
  renderer->SetSharedMaterial(material);
  _material = material;
}

// A conveyor learns its forklift from the level's objectives, which are
// all in place once the level's objects have woken.
void ModelPart::Start() {
  if (_tint != ETint::CONVEYOR || !_material || !GameController::_pExists()) return;
  const Conveyor* conveyor = GetComponentInParent<Conveyor>();
  if (!conveyor) return;
  for (const LevelData& data : GameController::_pInstance()->_pLevelData()) {
    // The first objective that names this conveyor and has a forklift decides the colour. If none
    // does, the piece keeps the colour Awake gave it.
    if (data._conveyor.Get() != conveyor || !data._forkLift) continue;
    _material->SetColor(Box::ColourOf(data._forkLift->_colour));
    return;
  }
}

// The material is this piece's own; it goes with the piece.
void ModelPart::OnDestroy() {
  if (engine::Material* material = _material.Get()) engine::Destroy(material);
}
