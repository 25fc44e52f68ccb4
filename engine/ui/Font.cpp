/*
 * Loads TrueType files through stb_truetype, bakes a fixed set of glyphs into square textures, and
 * shares both through one library. A request goes from family name to file name, to a path, to a
 * loaded face, and then with a pixel size to an atlas; each stage is cached. Faces report measures
 * in unscaled font units, while atlas glyphs are in pixels for one em size. The library owns the
 * faces and atlases, so pointers it hands out last until Reset.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace engine::ui {

struct FontFace::Info {
  stbtt_fontinfo font;
};

namespace {

// Ids are not reused, so an atlas built after a reset differs from an earlier one even if it lands
// at the same address.
std::atomic<uint64_t> sNextAtlasId{1};

// Code points baked into every atlas: printable ASCII, Latin-1, and the
// punctuation, currency and arrow signs that UI texts use.
struct Range {
  int first;
  int count;
};
// Each pair is a first code point and a count: 0x20 with 0x5F covers 0x20 to 0x7E.
constexpr Range kBakedRanges[] = {{0x20, 0x5F}, {0xA0, 0x60}, {0x2010, 0x18}, {0x2030, 0x1}, {0x20AC, 0x1},
                                  {0x2122, 0x1}, {0x2190, 0x4}, {0x25A0, 0x2}, {0x25CF, 0x1}, {0xFFFD, 0x1}};

}  // namespace

// stb_truetype keeps a pointer into the loaded bytes instead of copying them, so `_data` must not
// change while the face lives.
std::unique_ptr<FontFace> FontFace::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return nullptr;
  }
  std::unique_ptr<FontFace> face(new FontFace());
  face->_path = path;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0 && size < (64 << 20)) {
    face->_data.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(face->_data.data()), size);
    if (!in) face->_data.clear();
  }
  face->_info = std::make_unique<Info>();
  const int offset = stbtt_GetFontOffsetForIndex(face->_data.data(), 0);
  if (face->_data.empty() || offset < 0 || !stbtt_InitFont(&face->_info->font, face->_data.data(), offset)) {
    if (error) *error = "not a TrueType font: " + path;
    return nullptr;
  }
  // These are font units; multiply them by a factor from ScaleForEm or ScaleForPixelHeight to get
  // pixels.
  stbtt_GetFontVMetrics(&face->_info->font, &face->_ascent, &face->_descent, &face->_lineGap);
  return face;
}

// Defined here because destroying the held Info needs its complete type.
FontFace::~FontFace() = default;

// The two scales differ: for a font with 2048 units per em, ascent 1900 and descent -500, 24
// pixels give 24 / 2048 here but 24 / 2400 by pixel height.
float FontFace::ScaleForEm(float pixels) const { return stbtt_ScaleForMappingEmToPixels(&_info->font, pixels); }
float FontFace::ScaleForPixelHeight(float pixels) const { return stbtt_ScaleForPixelHeight(&_info->font, pixels); }

// A code point the font lacks yields glyph 0, and that answer is cached too.
int FontFace::GlyphIndex(uint32_t codepoint) const {
  auto it = _glyphIndices.find(codepoint);
  if (it != _glyphIndices.end()) return it->second;
  const int glyph = stbtt_FindGlyphIndex(&_info->font, static_cast<int>(codepoint));
  _glyphIndices.emplace(codepoint, glyph);
  return glyph;
}

int FontFace::AdvanceUnits(int glyph) const {
  auto it = _advances.find(glyph);
  if (it != _advances.end()) return it->second;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&_info->font, glyph, &advance, &bearing);
  _advances.emplace(glyph, advance);
  return advance;
}

int FontFace::KerningUnits(int glyphLeft, int glyphRight) const {
  return stbtt_GetGlyphKernAdvance(&_info->font, glyphLeft, glyphRight);
}

FontAtlas::FontAtlas(const FontFace& face, int emPixels) : _id(sNextAtlasId++), _emPixels(emPixels) {
  std::vector<stbtt_packedchar> packed;
  std::vector<stbtt_pack_range> ranges;
  size_t total = 0;
  for (const Range& r : kBakedRanges) total += static_cast<size_t>(r.count);
  packed.resize(total);
  // Grow the texture until every glyph fits.
  for (int side = 256; side <= 4096; side *= 2) {
    _width = side;
    _height = side;
    // Each attempt starts again from a blank texture, one byte per pixel, so nothing of a smaller
    // failed attempt remains.
    _pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context context;
    // The stride of 0 means tightly packed rows; the padding of 1 pixel keeps filtered sampling
    // from picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&context, _pixels.data(), side, side, 0, 1, nullptr)) break;
    ranges.clear();
    size_t at = 0;
    for (const Range& r : kBakedRanges) {
      stbtt_pack_range range{};
      // STBTT_POINT_SIZE makes the packer read the size as an em size, not as ascent to descent,
      // so glyphs agree with ScaleForEm.
      range.font_size = STBTT_POINT_SIZE(static_cast<float>(emPixels));
      range.first_unicode_codepoint_in_range = r.first;
      range.num_chars = r.count;
      // Each range fills its own slice of `packed`: the first takes entries 0 to 94, the second
      // starts at 95. The loop after packing must walk the ranges in the same order.
      range.chardata_for_range = packed.data() + at;
      at += static_cast<size_t>(r.count);
      ranges.push_back(range);
    }
    const int ok = stbtt_PackFontRanges(&context, face.data().data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&context);
    if (ok) break;
  }
  size_t at = 0;
  for (const Range& r : kBakedRanges) {
    for (int k = 0; k < r.count; ++k, ++at) {
      // The call moves the pen, so it restarts at zero for each glyph and the quad stays relative
      // to the glyph's origin. Texture coordinates are fractions of the final width and height.
      float x = 0, y = 0;
      stbtt_aligned_quad q;
      stbtt_GetPackedQuad(packed.data(), _width, _height, static_cast<int>(at), &x, &y, &q, 0);
      _glyphs.emplace(static_cast<uint32_t>(r.first + k), Glyph{q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1});
    }
  }
}

// Gives nullptr for a code point outside the baked ranges.
const FontAtlas::Glyph* FontAtlas::Find(uint32_t codepoint) const {
  auto it = _glyphs.find(codepoint);
  return it == _glyphs.end() ? nullptr : &it->second;
}

namespace {

struct Library {
  // The key is the file name PathOf builds, so families that map to one file share an entry; an
  // empty path records a search that found nothing.
  std::map<std::string, std::string> paths;                // by family key
  std::map<std::string, std::unique_ptr<FontFace>> faces;  // by path
  // Failures already logged, so that repeated requests do not fill the log.
  std::set<std::string> reported;
  // The key holds a raw face pointer, which stays valid because faces are dropped only in Reset.
  std::map<std::pair<const FontFace*, int>, std::unique_ptr<FontAtlas>> atlases;
};

Library& Lib() {
  static Library library;
  return library;
}

// Turns "Courier New" into "couriernew". The casts matter: passing a negative char to the
// character functions is undefined.
std::string Normalise(std::string_view name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsMonospaceFamily(std::string_view family) {
  const std::string n = Normalise(family);
  return n.find("mono") != std::string::npos || n.find("courier") != std::string::npos ||
         n.find("consol") != std::string::npos;
}

// PathOf takes the first hit, so the content folder wins over the system ones.
std::vector<std::filesystem::path> SearchFolders() {
  return {std::filesystem::path(WAREHOUSE_CONTENT_DIR) / "fonts", "/usr/share/fonts/truetype/dejavu",
          "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu"};
}

}  // namespace

ENGINE_STATIC_RESET("ui.FontLibrary", [] { FontLibrary::Reset(); });

// A bold "Courier New" asks for DejaVuSansMono-Bold.ttf. A miss is remembered, so a file added
// later is found only after a Reset.
std::string FontLibrary::PathOf(std::string_view family, bool bold) {
  const std::string file = std::string(IsMonospaceFamily(family) ? "DejaVuSansMono" : "DejaVuSans") +
                           (bold ? "-Bold" : "") + ".ttf";
  Library& lib = Lib();
  auto it = lib.paths.find(file);
  if (it != lib.paths.end()) return it->second;
  std::string found;
  for (const auto& folder : SearchFolders()) {
    std::error_code ec;
    const auto candidate = folder / file;
    if (std::filesystem::is_regular_file(candidate, ec)) {
      found = candidate.string();
      break;
    }
  }
  lib.paths.emplace(file, found);
  return found;
}

FontFace* FontLibrary::Face(std::string_view family, bool bold) {
  Library& lib = Lib();
  const std::string path = PathOf(family, bold);
  if (path.empty()) {
    const std::string key = std::string(family) + (bold ? " bold" : "");
    if (lib.reported.insert(key).second) Log::Error("[FontLibrary] No font file found for " + key);
    // A missing bold file falls back to the regular one; the second call passes false, so the
    // recursion ends there.
    return bold ? Face(family, false) : nullptr;
  }
  auto it = lib.faces.find(path);
  if (it != lib.faces.end()) return it->second.get();
  std::string error;
  std::unique_ptr<FontFace> face = FontFace::Load(path, &error);
  if (!face) {
    if (lib.reported.insert(path).second) Log::Error("[FontLibrary] " + error);
    // The failure is not cached: the next request reads the file again, but without a second log
    // entry.
    return nullptr;
  }
  FontFace* raw = face.get();
  lib.faces.emplace(path, std::move(face));
  return raw;
}

FontAtlas* FontLibrary::Atlas(const FontFace* face, float emPixels) {
  if (!face) return nullptr;
  // Whole sizes let nearby requests share an atlas: 12.6 and 13.4 both use 13, and 300 is held to
  // 256. NaN and infinity become 1 before they can reach the rounding.
  const int size = std::clamp(std::isfinite(emPixels) ? static_cast<int>(std::lround(emPixels)) : 1, 1, 256);
  Library& lib = Lib();
  auto key = std::make_pair(face, size);
  auto it = lib.atlases.find(key);
  if (it != lib.atlases.end()) return it->second.get();
  auto atlas = std::make_unique<FontAtlas>(*face, size);
  FontAtlas* raw = atlas.get();
  lib.atlases.emplace(key, std::move(atlas));
  return raw;
}

void FontLibrary::Reset() {
  Library& lib = Lib();
  // Atlases go first, so no key is left pointing at a destroyed face.
  lib.atlases.clear();
  lib.faces.clear();
  lib.paths.clear();
  lib.reported.clear();
}

}  // namespace engine::ui
