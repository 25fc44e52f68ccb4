/*
 * Builds shared sprites from a texture and a pixel rectangle, and converts that rectangle to
 * texture coordinates on request.
 */
#include "engine/ui/Sprite.h"

namespace engine::ui {

std::shared_ptr<const Sprite> Sprite::Create(Texture2D* texture, std::string name) {
  const Rect whole{0, 0, texture ? static_cast<float>(texture->width()) : 0.0f,
                   texture ? static_cast<float>(texture->height()) : 0.0f};
  return Create(texture, whole, std::move(name));
}

std::shared_ptr<const Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, std::string name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  sprite->texture = texture;
  sprite->rect = rect;
  return sprite;
}

Rect Sprite::uv() const {
  const Texture2D* t = texture.Get();
  // Avoids dividing by zero; without a usable texture the result covers the full 0..1 range.
  if (!t || t->width() <= 0 || t->height() <= 0) return Rect{0, 0, 1, 1};
  const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  // In a 256 x 128 texture, the rectangle {64, 32, 64, 64} gives {0.25, 0.25, 0.25, 0.5}.
  return Rect{rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

}  // namespace engine::ui
