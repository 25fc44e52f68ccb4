/*
 * Resolves a texture that is either an assigned object or a PNG file under the textures folder.
 * The assigned one wins both when the texture is read and when its text form is made.
 */
#include "shell/registry/ResourceLoadedTexture.h"

#include <filesystem>
#include <system_error>

#include "engine/content/Content.h"

ENGINE_REGISTER_STRUCT(VeltoEngine::ResourceLoadedTexture) {
  t.Field("_resourcePath", &VeltoEngine::ResourceLoadedTexture::_resourcePath);
  t.Field("_preLoadedTexture", &VeltoEngine::ResourceLoadedTexture::_preLoadedTexture);
}

namespace VeltoEngine {

engine::Texture* ResourceLoadedTexture::_pTexture() const {
  if (engine::Texture* assigned = _preLoadedTexture.Get()) return assigned;
  if (_resourcePath.empty()) return nullptr;
  // An unsafe path (one leaving the textures folder) names no resource.
  const auto path = engine::Content::FilePath("textures", _resourcePath, ".png");
  // With an error_code, a failed file check reads as false instead of throwing, so a missing file
  // gives nullptr.
  std::error_code error;
  if (!path || !std::filesystem::is_regular_file(*path, error)) return nullptr;
  return engine::Texture2D::Load(path->string());
}

std::string ResourceLoadedTexture::ToString() const {
  if (engine::Texture* assigned = _preLoadedTexture.Get()) return assigned->GetName();
  return _resourcePath;
}

}  // namespace VeltoEngine
