// The UI properties that clips animate: a panel group's fade and a
// rectangle's anchored position.
#include "engine/animation/AnimationProperties.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Yields null when the component is null or of another type, so the accessors below can be called
// with any component.
template <typename T>
T* As(Component* c) {
  return dynamic_cast<T*>(c);
}

// Registers one axis of the position as its own property; the lambdas capture the axis by value
// because they outlive this call.
void AnchoredAxis(const char* property, int axis) {
  AnimationProperties::Register(
      "RectTransform", property,
      [axis](Component* c) {
        auto* r = As<ui::RectTransform>(c);
        return r ? r->anchoredPosition()[axis] : 0.0f;
      },
      [axis](Component* c, float v) {
        if (auto* r = As<ui::RectTransform>(c)) {
          // The other axis is read back first, so a clip that animates only x leaves y as it was.
          Vector2 p = r->anchoredPosition();
          p[axis] = v;
          r->SetAnchoredPosition(p);
        }
      });
}

// Initialising this constant runs the registrations at program start, before any clip needs them
// by name.
[[maybe_unused]] const bool sRegistered = [] {
  AnimationProperties::Register(
      "CanvasGroup", "alpha",
      [](Component* c) {
        auto* g = As<ui::CanvasGroup>(c);
        return g ? g->alpha() : 0.0f;
      },
      [](Component* c, float v) {
        if (auto* g = As<ui::CanvasGroup>(c)) g->SetAlpha(v);
      });
  AnchoredAxis("anchoredPosition.x", 0);
  AnchoredAxis("anchoredPosition.y", 1);
  return true;
}();
}  // namespace

}  // namespace engine
