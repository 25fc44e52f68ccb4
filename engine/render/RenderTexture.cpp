/*
 * Creates off-screen targets and lends them from a shared pool, so that post effects need not make
 * a new one every frame. GetTemporary marks a matching idle entry as lent or adds a new one;
 * ReleaseTemporary marks it idle and trims the surplus.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/core/StaticReset.h"
#include "engine/render/QualitySettings.h"

namespace engine {

ENGINE_REGISTER_TYPE(RenderTexture) {}

RenderTexture* RenderTexture::Create(int width, int height, bool withDepth, std::string name) {
  RenderTexture* t = ObjectTable::Create<RenderTexture>();
  t->SetName(std::move(name));
  t->_width = std::max(1, width);
  t->_height = std::max(1, height);
  t->_hasDepth = withDepth;
  t->_antiAliasing = QualitySettings::current().antiAliasing;
  return t;
}

void RenderTexture::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Compared after clamping, so Resize(0, 0) on a 1x1 target changes nothing and does not reach
  // Touch.
  if (width == _width && height == _height) return;
  _width = width;
  _height = height;
  Touch();
}

namespace {
struct PoolEntry {
  Ref<RenderTexture> texture;
  bool lent = false;
};
std::vector<PoolEntry>& Pool() {
  static std::vector<PoolEntry> pool;
  return pool;
}
}  // namespace
ENGINE_STATIC_RESET("RenderTexture.Pool", [] { Pool().clear(); });

RenderTexture* RenderTexture::GetTemporary(int width, int height, bool withDepth) {
  auto& pool = Pool();
  // Entries whose texture is gone are removed first, because the loop below dereferences the
  // pointer.
  pool.erase(std::remove_if(pool.begin(), pool.end(), [](const PoolEntry& e) { return !e.texture; }), pool.end());
  for (PoolEntry& e : pool) {
    RenderTexture* t = e.texture.Get();
    // Size and depth must match exactly; the contents are left as the last borrower drew them.
    if (!e.lent && t->_width == width && t->_height == height && t->_hasDepth == withDepth) {
      e.lent = true;
      return t;
    }
  }
  RenderTexture* t = Create(width, height, withDepth, "TempBuffer");
  pool.push_back({Ref<RenderTexture>(t), true});
  return t;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  auto& pool = Pool();
  for (PoolEntry& e : pool)
    if (e.texture.Get() == texture) e.lent = false;
  // Sizes change with the window: keep only a few idle targets.
  constexpr size_t MAX_IDLE = 4;
  size_t idle = 0;
  for (const PoolEntry& e : pool) idle += e.lent ? 0 : 1;
  // Removes the oldest idle entries until four remain, sparing the texture just given back, which
  // is likely to be wanted next frame. With five idle, one other goes.
  for (auto it = pool.begin(); idle > MAX_IDLE && it != pool.end();) {
    if (!it->lent && it->texture.Get() != texture) {
      if (RenderTexture* t = it->texture.Get()) ObjectTable::Get().Release(t);
      it = pool.erase(it);
      --idle;
    } else {
      ++it;
    }
  }
}

}  // namespace engine
