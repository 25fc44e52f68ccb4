#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {
class MeshRenderer;
}

// One forklift's delivery conveyor: the point where its path must end and
// where it parks, the point where delivered boxes land, and a destination
// marker that pulses in the path's colour when the finger reaches it.
class Conveyor final : public engine::Behaviour {
  ENGINE_TYPE(Conveyor, engine::Behaviour)

 public:
  static constexpr const char* DEBUG_LOG_PREFIX = "[Conveyor] ";

  void Start() override;
  void OnDestroy() override;

  engine::Transform* _pDropOffPoint() const { return _dropOffPoint.Get(); }
  engine::Transform* _pForkLiftPoint() const { return _forkLiftPoint.Get(); }

  // Colours the marker and starts it pulsing (scale 1.2 and back, forever).
  void PulseDestinationMarkerAndSetColour(const engine::Color& colour);
  void SetDestinationMarkerColour(const engine::Color& colour);
  // Back to the marker's own colour and scale, pulses stopped.
  void ResetSetDestinationMarkerColour();

  engine::Ref<engine::Transform> _dropOffPoint;
  engine::Ref<engine::Transform> _forkLiftPoint;
  engine::Ref<engine::Transform> _destinationMarker;
  engine::Ref<engine::MeshRenderer> _destinationMarkerRenderer;

 private:
  engine::Vector3 _destinationMarkerScale{1, 1, 1};
  engine::Color _destinationMarkerDefaultColour = engine::Color::White();
};
