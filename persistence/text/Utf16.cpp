/*
 * Converts between UTF-8 and UTF-16 one code point at a time, splitting those above U+FFFF into
 * surrogate pairs and joining them again.
 */
#include "persistence/text/Utf16.h"

#include "engine/ui/Utf8.h"

namespace VeltoEngine {

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = engine::ui::DecodeUtf8(text, i);
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = engine::ui::REPLACEMENT_CHARACTER;
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // Steps over the low half, which would otherwise be read again as an unpaired surrogate.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = engine::ui::REPLACEMENT_CHARACTER;
    }
    engine::ui::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace VeltoEngine
