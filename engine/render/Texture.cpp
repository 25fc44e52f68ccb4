/*
 * Holds texture pixels in memory and raises a version number when the sampling settings or the
 * whole image change, which marks the GPU copy as stale. File and encoded-byte loads both end in
 * SetImage, which raises the version. SetPixel does not, so a batch of single edits needs one
 * Apply at the end.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StaticReset.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_TYPE(Texture) {}
ENGINE_REGISTER_TYPE(Texture2D) {}

Texture::~Texture() { RenderSystem::ReleaseGpuResources(GetInstanceID()); }

void Texture::SetWrapMode(ETextureWrapMode mode) {
  _wrapMode = mode;
  Touch();
}

void Texture::SetFilterMode(EFilterMode mode) {
  _filterMode = mode;
  Touch();
}

Texture2D* Texture2D::Create(int width, int height, std::string name) {
  Texture2D* t = ObjectTable::Create<Texture2D>();
  t->SetName(std::move(name));
  t->_image.width = std::max(0, width);
  t->_image.height = std::max(0, height);
  // Every byte is 255, so a new texture starts opaque white, which White relies on. A negative
  // size has become 0 by now and gives an empty buffer.
  t->_image.rgba.assign(static_cast<size_t>(t->_image.width) * static_cast<size_t>(t->_image.height) * 4, 255);
  return t;
}

Texture2D* Texture2D::Load(const std::string& path) {
  Image image = ImageFile::Load(path);
  if (image.IsEmpty()) return nullptr;
  Texture2D* t = ObjectTable::Create<Texture2D>();
  const size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last extension is cut: "textures/wall.old.png" is named "wall.old". Without a dot,
  // find_last_of gives npos and the whole file name is kept.
  t->SetName(file.substr(0, file.find_last_of('.')));
  t->SetImage(std::move(image));
  return t;
}

bool Texture2D::LoadImage(const uint8_t* data, size_t size) {
  Image image = ImageFile::Decode(data, size, GetName());
  if (image.IsEmpty()) return false;
  SetImage(std::move(image));
  return true;
}

namespace {
// Clamps, then rounds to the nearest byte: 0.5 gives 127.5 and becomes 128, while 2.0 is held at
// 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Color Texture2D::GetPixel(int x, int y) const {
  if (_image.IsEmpty()) return Color::Clear();
  // Outside coordinates read the nearest edge pixel: on a texture 4 wide, x = 9 reads column 3.
  // SetPixel ignores such coordinates instead.
  x = std::clamp(x, 0, _image.width - 1);
  y = std::clamp(y, 0, _image.height - 1);
  const uint8_t* p = _image.At(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= _image.width || y >= _image.height) return;
  // Rows follow one another at four bytes a pixel: in an image 4 wide, pixel (1, 2) starts at byte
  // (2 * 4 + 1) * 4 = 36.
  uint8_t* p = _image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(_image.width) + static_cast<size_t>(x)) * 4;
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void Texture2D::Fill(const Color& c) {
  for (int y = 0; y < _image.height; ++y)
    for (int x = 0; x < _image.width; ++x) SetPixel(x, y, c);
  Touch();
}

void Texture2D::SetImage(Image image) {
  _image = std::move(image);
  Touch();
}

namespace {
Ref<Texture2D>& WhiteSlot() {
  static Ref<Texture2D> white;
  return white;
}
}  // namespace
ENGINE_STATIC_RESET("Texture2D.White", [] { WhiteSlot().Reset(); });

Texture2D* Texture2D::White() {
  if (!WhiteSlot()) WhiteSlot() = Create(1, 1, "White");
  return WhiteSlot().Get();
}

}  // namespace engine
