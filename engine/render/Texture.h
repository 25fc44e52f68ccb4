#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Image.h"

namespace engine {

enum class ETextureWrapMode { REPEAT, CLAMP };
enum class EFilterMode { POINT, BILINEAR };

// Base of the images a material can sample.
class Texture : public Object {
  ENGINE_TYPE(Texture, Object)

 public:
  ~Texture() override;

  virtual int width() const = 0;
  virtual int height() const = 0;
  ETextureWrapMode wrapMode() const { return _wrapMode; }
  void SetWrapMode(ETextureWrapMode mode);
  EFilterMode filterMode() const { return _filterMode; }
  void SetFilterMode(EFilterMode mode);
  // Counts every change; the GPU copy is refreshed when it moves.
  uint64_t version() const { return _version; }
  virtual size_t memorySize() const = 0;

 protected:
  void Touch() { ++_version; }

 private:
  ETextureWrapMode _wrapMode = ETextureWrapMode::REPEAT;
  EFilterMode _filterMode = EFilterMode::BILINEAR;
  uint64_t _version = 1;
};

// A texture held in memory as RGBA pixels (row 0 at the bottom).
class Texture2D final : public Texture {
  ENGINE_TYPE(Texture2D, Texture)

 public:
  Texture2D() = default;
  static Texture2D* Create(int width, int height, std::string name = "Texture2D");
  // Loads an image file; nullptr (with an error) when it cannot be read.
  static Texture2D* Load(const std::string& path);
  // Decodes encoded image bytes (PNG, JPEG...); false keeps the old pixels.
  bool LoadImage(const uint8_t* data, size_t size);

  int width() const override { return _image.width; }
  int height() const override { return _image.height; }
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);
  // Fills the whole texture with one colour.
  void Fill(const Color& color);
  const Image& image() const { return _image; }
  void SetImage(Image image);
  // Marks the pixel changes for upload (the GPU copy follows the version).
  void Apply() { Touch(); }
  size_t memorySize() const override { return _image.rgba.size(); }

  // A 1 x 1 white texture, shared.
  static Texture2D* White();

 private:
  Image _image;
};

}  // namespace engine
