#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

// A named part of a texture (the whole texture unless told otherwise),
// shared by the images that show it.
struct Sprite {
  std::string name;
  Ref<Texture2D> texture;
  Rect rect;  // texture pixels, from the bottom-left

  static std::shared_ptr<const Sprite> Create(Texture2D* texture, std::string name);
  static std::shared_ptr<const Sprite> Create(Texture2D* texture, const Rect& rect, std::string name);
  // Texture coordinates of the rectangle (0..1, v up).
  Rect uv() const;
};

}  // namespace engine::ui
