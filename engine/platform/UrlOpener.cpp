/*
 * Sends every request to open an address through one shared opener, which is created as the
 * SDL-backed one on first use unless another was installed before.
 */
#include "engine/platform/UrlOpener.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace engine {

namespace {
class SystemUrlOpener final : public IUrlOpener {
 public:
  bool Open(const std::string& url) override {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::Warning("[UrlOpener] Open: the system could not open '" + url + "'");
    return false;
  }
};

std::shared_ptr<IUrlOpener>& Installed() {
  static std::shared_ptr<IUrlOpener> opener;
  return opener;
}
}  // namespace

bool UrlOpener::Open(const std::string& url) {
  auto& opener = Installed();
  // Null at first, after Reset and after Set(nullptr), so each of these leads back to the system
  // opener here.
  if (!opener) opener = std::make_shared<SystemUrlOpener>();
  return opener->Open(url);
}

void UrlOpener::Set(std::shared_ptr<IUrlOpener> opener) { Installed() = std::move(opener); }

void UrlOpener::Reset() { Installed().reset(); }

ENGINE_STATIC_RESET("engine.UrlOpener", [] { UrlOpener::Reset(); });

}  // namespace engine
