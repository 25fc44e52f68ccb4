#include "engine/render/Graphics.h"

#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

void Graphics::Blit(RenderTexture* source, RenderTexture* destination, const Material* material) {
  RenderSystem::Blit(source, destination, material);
}

}  // namespace engine
