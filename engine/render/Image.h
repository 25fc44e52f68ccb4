#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixels in RGBA, 8 bits per channel, rows from the bottom up (the order
// the GPU and the screen coordinates use).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // Pixel (x, y) with y counted from the bottom; out-of-range reads give 0.
  const uint8_t* At(int x, int y) const;
  void FlipRows();
};

namespace ImageFile {
// Decodes PNG, JPEG, BMP, TGA and the other formats of the stb decoder.
// Empty image and an error naming `label` when the data cannot be read.
Image Decode(const uint8_t* data, size_t size, const std::string& label);
Image Load(const std::string& path);
// Writes a PNG (top row first in the file, as PNG wants); false on failure.
bool SavePng(const Image& image, const std::string& path);
}  // namespace ImageFile

}  // namespace engine
