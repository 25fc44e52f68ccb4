/*
 * Draws a rectangle as a single quad, textured when the sprite has a texture to give and plain
 * colour otherwise. The setters only store and mark the mesh dirty; the sprite is read when
 * PopulateMesh runs.
 */
#include "engine/ui/Image.h"

#include "engine/ui/SpriteAssets.h"
#include "engine/ui/UiDrawList.h"

// Templates name a sprite of the content's images; a missing one leaves the
// image a plain rectangle of its colour.
ENGINE_REGISTER_TYPE(engine::ui::Image) {
  t.Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect);
  t.Property(
      "sprite", [](const Image& image) { return image.sprite() ? image.sprite()->name : std::string(); },
      [](Image& image, std::string name) { image.SetSprite(name.empty() ? nullptr : SpriteAssets::Load(name)); });
}

namespace engine::ui {

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
  _sprite = std::move(sprite);
  SetMeshDirty();
}

void Image::SetPreserveAspect(bool value) {
  _preserveAspect = value;
  SetMeshDirty();
}

void Image::PopulateMesh(UiMeshWriter& writer, const Rect& localRect) const {
  Rect r = localRect;
  const Texture2D* texture = _sprite ? _sprite->texture.Get() : nullptr;
  if (texture && _preserveAspect && _sprite->rect.width > 0 && _sprite->rect.height > 0 && r.width > 0 &&
      r.height > 0) {
    // The size checks above keep these divisors from being zero. In a 100x100 rectangle a 200x100
    // sprite has ratio 2 against 1, so the height becomes 50 and y moves by 25; a 50x100 sprite
    // has ratio 0.5, so the width becomes 50 and x moves by 25.
    const float spriteRatio = _sprite->rect.width / _sprite->rect.height;
    const float rectRatio = r.width / r.height;
    if (spriteRatio > rectRatio) {
      const float h = r.width / spriteRatio;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    } else {
      const float w = r.height * spriteRatio;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    }
  }
  Vector2 uvMin(0, 0), uvMax(1, 1);
  if (texture) {
    const Rect uv = _sprite->uv();
    uvMin = RectMin(uv);
    uvMax = RectMax(uv);
    writer.SetTexture(EUiTexture::IMAGE, nullptr, texture);
  } else {
    writer.SetTexture(EUiTexture::NONE);
  }
  writer.AddQuad(RectMin(r), RectMax(r), uvMin, uvMax, color());
}

}  // namespace engine::ui
