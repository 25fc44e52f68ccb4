#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class Canvas;
class RectTransform;
class UiMeshWriter;

// Something the UI draws in its object's rectangle, and that pointer
// presses can hit when it is a raycast target.
class Graphic : public Behaviour {
  ENGINE_TYPE(Graphic, Behaviour)

 public:
  const Color& color() const { return _color; }
  void SetColor(const Color& color);
  bool raycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool value);

  RectTransform* rectTransform() const;
  // The nearest enabled canvas above or on this object.
  Canvas* canvas() const;

  // A colour the control owning this graphic multiplies in for its state
  // (highlighted, pressed, disabled); white when none.
  const Color& stateTint() const { return _stateTint; }
  void SetStateTint(const Color& tint);

  // Writes the graphic's quads in its local rectangle.
  virtual void PopulateMesh(UiMeshWriter& writer, const Rect& localRect) const = 0;
  // Whether a press at this screen point, inside the rectangle, hits it.
  virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/) const { return true; }

  // From the last layout pass: drawn at all this frame, draw position among
  // the canvas's graphics, and the alpha of the groups above.
  bool drawnLastFrame() const;
  int depth() const { return _depth; }
  float groupAlpha() const { return _groupAlpha; }
  Rect lastScreenRect() const { return _screenRect; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Graphics call this when what they draw changes.
  void SetMeshDirty();

 private:
  friend class UiLayout;
  Color _color = Color::White();
  Color _stateTint = Color::White();
  bool _raycastTarget = true;

  uint64_t _drawnPass = 0;
  int _depth = -1;
  float _groupAlpha = 1.0f;
  Rect _screenRect;
};

}  // namespace engine::ui
