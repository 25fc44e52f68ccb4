/*
 * Turns encoded image bytes into bottom-up RGBA pixels and writes such pixels out as PNG. Load
 * reads a file into memory and passes the bytes to Decode, which lets stb expand them to four
 * channels and then flips the rows; SavePng flips a copy back before writing. Failures are logged
 * and come back as an empty Image or false, so callers test the result.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

// The decoder and the PNG writer are compiled here once, with internal
// linkage, so other parts of the program may carry their own copies.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

const uint8_t* Image::At(int x, int y) const {
  // Static, so the pointer handed out for an out-of-range pixel stays valid after the return and
  // still has four readable bytes.
  static const uint8_t kZero[4] = {0, 0, 0, 0};
  if (x < 0 || y < 0 || x >= width || y >= height) return kZero;
  // Only the coordinates are checked, so rgba must really hold width * height * 4 bytes. With
  // width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  return rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

void Image::FlipRows() {
  const size_t stride = static_cast<size_t>(width) * 4;
  // Stops at half the height, or the rows would be swapped back. With height 5, rows 0 and 4 and
  // rows 1 and 3 trade places and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    auto top = rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * stride);
    auto bottom = rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * stride);
    std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(stride), bottom);
  }
}

namespace ImageFile {

Image Decode(const uint8_t* data, size_t size, const std::string& label) {
  Image image;
  // stb takes the length as an int, so a larger size is refused before the cast below can
  // overflow.
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    Log::Error("[Image] " + label + ": no image data");
    return image;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count and
  // is not used further.
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) {
    Log::Error("[Image] " + label + ": " + stbi_failure_reason());
    return image;
  }
  image.width = w;
  image.height = h;
  image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  image.FlipRows();  // files store the top row first
  return image;
}

Image Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("[Image] Cannot read " + path);
    return {};
  }
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives zero bytes, which Decode refuses.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Decode(bytes.data(), bytes.size(), path);
}

bool SavePng(const Image& image, const std::string& path) {
  // The writer reads width * height * 4 bytes, so a shorter buffer must be stopped here.
  if (image.IsEmpty() || image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    Log::Error("[Image] Nothing to write to " + path);
    return false;
  }
  Image flipped = image;
  flipped.FlipRows();
  const int ok = stbi_write_png(path.c_str(), image.width, image.height, 4, flipped.rgba.data(), image.width * 4);
  if (!ok) Log::Error("[Image] Cannot write " + path);
  return ok != 0;
}

}  // namespace ImageFile
}  // namespace engine
