#pragma once

#include <memory>
#include <string>

#include "engine/ui/Sprite.h"

namespace engine::ui {

// Sprites of the content folder: images/NAME.png, each read once and shared
// by every image that names it.
class SpriteAssets {
 public:
  static constexpr const char* FOLDER = "images";
  // The whole picture as a sprite; nullptr (with one error naming the file)
  // when the name is unsafe or the file is missing or not an image.
  static std::shared_ptr<const Sprite> Load(const std::string& name);
};

}  // namespace engine::ui
