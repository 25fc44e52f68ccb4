/*
 * Remembers how the destination marker looks at rest, then lets callers recolour it, pulse it and
 * put it back. Start takes the rest scale and colour; the pulse and the reset work from those
 * values, so before Start they see the header's unit scale and white. The pulse is tagged with the
 * marker's transform, which is how the reset and OnDestroy find it to kill it.
 */
#include "gameplay/warehouse/Conveyor.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

ENGINE_REGISTER_TYPE(Conveyor) {
  t.Field("_dropOffPoint", &Conveyor::_dropOffPoint);
  t.Field("_forkLiftPoint", &Conveyor::_forkLiftPoint);
  t.Field("_destinationMarker", &Conveyor::_destinationMarker);
  t.Field("_destinationMarkerRenderer", &Conveyor::_destinationMarkerRenderer);
}

namespace {
// The engine's approximate colour equality: channels within a small step.
bool ApproximatelyEqual(const engine::Color& a, const engine::Color& b) {
  // Far below one 8-bit colour step (1/255, about 0.0039), so float rounding is absorbed without
  // merging two such colours.
  constexpr float EPSILON = 1e-5f;
  return std::fabs(a.r - b.r) < EPSILON && std::fabs(a.g - b.g) < EPSILON && std::fabs(a.b - b.b) < EPSILON &&
         std::fabs(a.a - b.a) < EPSILON;
}
}  // namespace

// Marker pieces build their renderers when they wake, after this object, so
// the marker's defaults are taken at the first frame.
void Conveyor::Start() {
  engine::Transform* marker = _destinationMarker.Get();
  // A renderer already set in the field wins; the lookup fills an empty one.
  if (marker && !_destinationMarkerRenderer) _destinationMarkerRenderer = marker->gameObject()->GetComponent<engine::MeshRenderer>();
  engine::MeshRenderer* renderer = _destinationMarkerRenderer.Get();
  if (marker && renderer) {
    _destinationMarkerScale = marker->localScale();
    _destinationMarkerDefaultColour = renderer->material()->color();
  }
}

void Conveyor::OnDestroy() {
  // The pulse loops without end, so it would go on scaling a marker whose conveyor is gone.
  if (engine::Transform* marker = _destinationMarker.Get()) engine::DOKill(marker, false);
}

void Conveyor::PulseDestinationMarkerAndSetColour(const engine::Color& colour) {
  engine::Transform* marker = _destinationMarker.Get();
  if (!marker) return;
  SetDestinationMarkerColour(colour);
  engine::Sequence* pulse = engine::Tweens::NewSequence();
  // Both steps aim at the rest scale, not the current one, so a restart in mid-pulse does not grow
  // the marker: a rest scale of 2 goes to 2.4 in 0.25 s and back to 2 in the next 0.25 s.
  pulse->Append(engine::DOScale(marker, _destinationMarkerScale * 1.2f, 0.25f));
  pulse->Append(engine::DOScale(marker, _destinationMarkerScale, 0.25f));
  pulse->SetLoops(-1);
  pulse->SetTarget(marker);
}

void Conveyor::SetDestinationMarkerColour(const engine::Color& colour) {
  if (engine::MeshRenderer* renderer = _destinationMarkerRenderer.Get()) renderer->material()->SetColor(colour);
}

void Conveyor::ResetSetDestinationMarkerColour() {
  engine::MeshRenderer* renderer = _destinationMarkerRenderer.Get();
  engine::Transform* marker = _destinationMarker.Get();
  if (!renderer || !marker) return;
  if (ApproximatelyEqual(renderer->material()->color(), _destinationMarkerDefaultColour)) return;
  renderer->material()->SetColor(_destinationMarkerDefaultColour);
  marker->SetLocalScale(_destinationMarkerScale);
  engine::DOKill(marker, false);
}
