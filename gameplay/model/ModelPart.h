#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {
class Material;
}

// One visible piece of a model made from a basic shape: templates combine
// these into forklifts, robots, conveyors, shelves and boxes. The mesh and
// a material of the piece's own colour are made when the object wakes.
class ModelPart final : public engine::Behaviour {
  ENGINE_TYPE(ModelPart, engine::Behaviour)

 public:
  enum class EShape { BOX, CYLINDER, SPHERE, CAPSULE, PLANE };
  // Where the colour comes from: the piece's own, or the colour of the
  // forklift or box the piece belongs to (so one template serves every
  // colour), or of the forklift that delivers to the conveyor it belongs to.
  enum class ETint { NONE, FORKLIFT, BOX, CONVEYOR };

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  EShape _shape = EShape::BOX;
  engine::Color _colour = engine::Color::White();
  // The material's name; code finds some materials by a word in it ("Tyres").
  std::string _materialName = "Material";
  // Draw with a skinned renderer (the type code looks a model's body up by).
  bool _skinned = false;
  // Unlit colour (markers and lines that should read flat).
  bool _unlit = false;
  ETint _tint = ETint::NONE;

 private:
  engine::Ref<engine::Material> _material;
};
