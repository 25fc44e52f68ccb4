#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Texture.h"

namespace VeltoEngine {

// A texture either assigned directly or loaded from the packaged resources
// by path (content/textures/PATH.png).
struct ResourceLoadedTexture {
  ENGINE_STRUCT(ResourceLoadedTexture)

  static constexpr const char* LOG_TAG = "[ResourceLoadedTexture] ";

  // The assigned texture, else the one at the resource path (loaded on every
  // read), else nullptr.
  engine::Texture* _pTexture() const;
  // A texture is assigned or a path is set; the resource is not checked.
  bool _pIsValid() const { return static_cast<bool>(_preLoadedTexture) || !_resourcePath.empty(); }
  std::string ToString() const;

  std::string _resourcePath;
  engine::Ref<engine::Texture> _preLoadedTexture;
};

}  // namespace VeltoEngine
