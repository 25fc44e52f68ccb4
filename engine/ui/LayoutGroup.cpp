/*
 * Lays out child rectangles in a row or column by setting their insets from the parent's edges.
 * The setters only mark the shared UiLayout dirty; Arrange does the placing, reading the group's
 * own rectangle first, so that must be settled before the call.
 */
#include "engine/ui/LayoutGroup.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

ENGINE_REGISTER_TYPE(engine::ui::LayoutGroup) {
  t.Property("spacing", &LayoutGroup::spacing, &LayoutGroup::SetSpacing);
  t.Property("childAlignment", &LayoutGroup::childAlignment, &LayoutGroup::SetChildAlignment);
  t.Property("controlChildCrossSize", &LayoutGroup::controlChildCrossSize, &LayoutGroup::SetControlChildCrossSize);
}
ENGINE_REGISTER_TYPE(engine::ui::VerticalLayoutGroup) {}
ENGINE_REGISTER_TYPE(engine::ui::HorizontalLayoutGroup) {}

namespace engine::ui {

void LayoutGroup::SetPadding(const RectPadding& padding) {
  _padding = padding;
  UiLayout::Get().MarkDirty();
}

void LayoutGroup::SetSpacing(float spacing) {
  // A NaN or infinite spacing would spread through the cursor to every later child. Negative
  // values pass and make children overlap.
  if (!std::isfinite(spacing)) return;
  _spacing = spacing;
  UiLayout::Get().MarkDirty();
}

void LayoutGroup::SetChildAlignment(ETextAnchor alignment) {
  _childAlignment = alignment;
  UiLayout::Get().MarkDirty();
}

void LayoutGroup::SetControlChildCrossSize(bool value) {
  _controlChildCrossSize = value;
  UiLayout::Get().MarkDirty();
}

void LayoutGroup::Awake() { RectTransform::Ensure(gameObject()); }
void LayoutGroup::OnEnable() { UiLayout::Get().MarkDirty(); }
void LayoutGroup::OnDisable() { UiLayout::Get().MarkDirty(); }

void LayoutGroup::Arrange(RectTransform& self) const {
  const bool vertical = IsVertical();
  const Rect area = self.rect();
  const float crossInner = vertical ? area.width - _padding.left - _padding.right
                                    : area.height - _padding.top - _padding.bottom;
  float cursor = vertical ? _padding.top : _padding.left;
  for (Transform* child : self.transform()->children()) {
    GameObject* go = child->gameObject();
    // Skipped children leave no gap: neither size nor spacing is added for them.
    if (!go->activeSelf()) continue;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->rect();
    const float along = vertical ? r.height : r.width;
    const float cross = _controlChildCrossSize ? crossInner : (vertical ? r.width : r.height);
    if (vertical) {
      rt->SetInsetAndSizeFromParentEdge(EEdge::TOP, cursor, along);
      // With a width of 200 and padding of 10 on both sides, crossInner is 180. A child 100 wide
      // leaves 80 slack, so a fraction of 0.5 gives an inset of 10 + 40 = 50. A controlled child
      // has no slack, and one wider than 180 has negative slack and overhangs.
      const float slack = crossInner - cross;
      rt->SetInsetAndSizeFromParentEdge(EEdge::LEFT, _padding.left + slack * AnchorHorizontalFraction(_childAlignment),
                                        cross);
    } else {
      rt->SetInsetAndSizeFromParentEdge(EEdge::LEFT, cursor, along);
      const float slack = crossInner - cross;
      rt->SetInsetAndSizeFromParentEdge(EEdge::TOP, _padding.top + slack * AnchorVerticalFraction(_childAlignment),
                                        cross);
    }
    // With top padding 10, spacing 5 and heights 30 and 40, the insets are 10 and 45. Nothing
    // shrinks children that run past the end.
    cursor += along + _spacing;
  }
}

}  // namespace engine::ui
