#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/TextAnchor.h"

namespace engine::ui {

class RectTransform;

struct RectPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the active child rectangles of its object one after another along
// an axis, each keeping its own size along that axis. Across the axis a
// child either fills the padded width (controlled) or keeps its size and is
// aligned. Runs in every layout pass before the children are laid out.
class LayoutGroup : public Behaviour {
  ENGINE_TYPE(LayoutGroup, Behaviour)

 public:
  const RectPadding& padding() const { return _padding; }
  void SetPadding(const RectPadding& padding);
  float spacing() const { return _spacing; }
  void SetSpacing(float spacing);
  ETextAnchor childAlignment() const { return _childAlignment; }
  void SetChildAlignment(ETextAnchor alignment);
  // Stretch each child across the axis (its width in a vertical group).
  bool controlChildCrossSize() const { return _controlChildCrossSize; }
  void SetControlChildCrossSize(bool value);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Positions the children of `self` (called by the layout pass).
  void Arrange(RectTransform& self) const;

 protected:
  virtual bool IsVertical() const = 0;

 private:
  RectPadding _padding;
  float _spacing = 0;
  ETextAnchor _childAlignment = ETextAnchor::UPPER_LEFT;
  bool _controlChildCrossSize = false;
};

// Children from top to bottom.
class VerticalLayoutGroup : public LayoutGroup {
  ENGINE_TYPE(VerticalLayoutGroup, LayoutGroup)

 protected:
  bool IsVertical() const override { return true; }
};

// Children from left to right.
class HorizontalLayoutGroup : public LayoutGroup {
  ENGINE_TYPE(HorizontalLayoutGroup, LayoutGroup)

 protected:
  bool IsVertical() const override { return false; }
};

}  // namespace engine::ui
