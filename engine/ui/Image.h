#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

// A rectangle filled with a colour, or with a sprite tinted by it.
class Image : public Graphic {
  ENGINE_TYPE(Image, Graphic)

 public:
  const std::shared_ptr<const Sprite>& sprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<const Sprite> sprite);
  // Keeps the sprite's width-to-height ratio inside the rectangle.
  bool preserveAspect() const { return _preserveAspect; }
  void SetPreserveAspect(bool value);

  void PopulateMesh(UiMeshWriter& writer, const Rect& localRect) const override;

 private:
  std::shared_ptr<const Sprite> _sprite;
  bool _preserveAspect = false;
};

}  // namespace engine::ui
