#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::ui {

// One TrueType face read from a file. Metrics are in font units; multiply
// by a scale for pixels. Measuring needs no GPU.
class FontFace {
 public:
  // Reads and parses the file; nullptr with `error` filled when it cannot.
  static std::unique_ptr<FontFace> Load(const std::string& path, std::string* error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& path() const { return _path; }
  // Pixels per font unit when the em square is `pixels` tall (the UI's font
  // size), or when ascender to descender is `pixels` tall (the GUI's).
  float ScaleForEm(float pixels) const;
  float ScaleForPixelHeight(float pixels) const;

  int ascent() const { return _ascent; }
  int descent() const { return _descent; }  // negative: below the baseline
  int lineGap() const { return _lineGap; }

  int GlyphIndex(uint32_t codepoint) const;
  int AdvanceUnits(int glyph) const;
  int KerningUnits(int glyphLeft, int glyphRight) const;

  const std::vector<unsigned char>& data() const { return _data; }
  const void* info() const { return _info.get(); }

 private:
  FontFace() = default;
  struct Info;
  std::string _path;
  std::vector<unsigned char> _data;
  std::unique_ptr<Info> _info;
  int _ascent = 0, _descent = 0, _lineGap = 0;
  mutable std::unordered_map<uint32_t, int> _glyphIndices;
  mutable std::unordered_map<int, int> _advances;
};

// Glyph bitmaps of one face at one size, packed into a single-channel
// texture (coverage 0..255, row 0 at the top).
class FontAtlas {
 public:
  // Where a glyph's bitmap goes relative to the pen on the baseline (y
  // down, pixels of the baked size) and where it lies in the texture.
  struct Glyph {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
  };

  FontAtlas(const FontFace& face, int emPixels);

  uint64_t id() const { return _id; }
  int emPixels() const { return _emPixels; }
  int width() const { return _width; }
  int height() const { return _height; }
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  // nullptr for a code point outside the baked ranges.
  const Glyph* Find(uint32_t codepoint) const;

 private:
  uint64_t _id;
  int _emPixels;
  int _width = 0, _height = 0;
  std::vector<uint8_t> _pixels;
  std::unordered_map<uint32_t, Glyph> _glyphs;
};

// The fonts the UI and the debug GUI draw with, found by family name:
// "DejaVuSans" and "DejaVuSansMono" (each with a bold face), read from the
// content's fonts folder or the system's DejaVu folder. Other names fall
// back to the nearest of the two. Faces and atlases live until reset.
class FontLibrary {
 public:
  // nullptr (with one logged error per file) when the font file is missing.
  static FontFace* Face(std::string_view family, bool bold);
  // The atlas of a face at an em size (rounded, 1..256 pixels).
  static FontAtlas* Atlas(const FontFace* face, float emPixels);
  // The file a family resolves to ("" when none is found).
  static std::string PathOf(std::string_view family, bool bold);
  static void Reset();
};

}  // namespace engine::ui
