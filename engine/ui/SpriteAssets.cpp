#include "engine/ui/SpriteAssets.h"

#include <map>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Texture.h"

namespace engine::ui {

namespace {
// Loaded sprites by name; a sprite whose texture has gone is read again.
std::map<std::string, std::shared_ptr<const Sprite>>& Cache() {
  static std::map<std::string, std::shared_ptr<const Sprite>> cache;
  return cache;
}
}  // namespace

ENGINE_STATIC_RESET("SpriteAssets", [] { Cache().clear(); });

std::shared_ptr<const Sprite> SpriteAssets::Load(const std::string& name) {
  auto found = Cache().find(name);
  if (found != Cache().end() && found->second->texture) return found->second;
  const std::optional<std::filesystem::path> path = Content::FilePath(FOLDER, name, ".png");
  if (!path) {
    Log::Error("[SpriteAssets] refused sprite name '" + name + "'");
    return nullptr;
  }
  Texture2D* texture = Texture2D::Load(path->string());  // logs what it could not read
  if (!texture) return nullptr;
  texture->SetWrapMode(ETextureWrapMode::CLAMP);
  std::shared_ptr<const Sprite> sprite = Sprite::Create(texture, name);
  Cache()[name] = sprite;
  return sprite;
}

}  // namespace engine::ui
