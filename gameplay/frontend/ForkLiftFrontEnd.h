#pragma once

#include "engine/core/Behaviour.h"
#include "gameplay/feedback/GameFeedback.h"
#include "gameplay/frontend/FrontEndPath.h"

// The title scene's forklift: drives round its closed path with its engine
// running, turning smoothly toward the path's heading.
class ForkLiftFrontEnd final : public engine::Behaviour {
  ENGINE_TYPE(ForkLiftFrontEnd, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[ForkLiftFrontEnd] ";
  static constexpr float MOVE_SPEED = 6.0f;
  static constexpr float TURN_SPEED = 8.0f;

  void UpdatePositionAndRotation();

  float _pPathDistance() const { return _pathDistance; }

  void Start() override;
  void Update() override { UpdatePositionAndRotation(); }
  void OnDestroy() override;

  // Set in the scene.
  engine::Ref<FrontEndPath> _path;

 private:
  float _pathDistance = 0.0f;
  GameSound::Voice _engineAudioSource;
};
