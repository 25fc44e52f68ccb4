#pragma once

#include "engine/core/Behaviour.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"

namespace engine::ui {

// The source the UI input module reads pointers from. This base reads the
// device's input (engine::Input: touches, and the mouse that stands in for
// a touch); a derived component can replace what it reports, and a module
// can be given such a component as its override. Mouse buttons: 0 left
// (the primary pointer), 1 right, 2 middle. Positions are screen pixels
// from the bottom-left corner.
class BaseInput : public Behaviour {
  ENGINE_TYPE(BaseInput, Behaviour)

 public:
  virtual int touchCount() const;
  virtual Touch GetTouch(int index) const;
  virtual bool touchSupported() const;
  virtual bool mousePresent() const;
  virtual Vector2 mousePosition() const;
  virtual bool GetMouseButton(int button) const;
  virtual bool GetMouseButtonDown(int button) const;
  virtual bool GetMouseButtonUp(int button) const;
  virtual Vector2 mouseScrollDelta() const;
};

}  // namespace engine::ui
