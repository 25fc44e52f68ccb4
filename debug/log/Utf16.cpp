#include "debug/log/Utf16.h"

#include "engine/ui/Utf8.h"

namespace VeltoEngine::DebugTools {

void AppendUtf16(std::u16string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {  // the common case, without the decoder
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    const uint32_t cp = engine::ui::DecodeUtf8(utf8, i);
    if (cp >= 0x10000) {
      const uint32_t v = cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    uint32_t cp = utf16[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = engine::ui::REPLACEMENT_CHARACTER;
    }
    if (cp < 0x80) out += static_cast<char>(cp);
    else engine::ui::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace VeltoEngine::DebugTools

namespace VeltoEngine::DebugTools {

std::string ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      engine::ui::AppendUtf8(out, engine::ui::DecodeUtf8(text, i));
    }
  }
  return out;
}

}  // namespace VeltoEngine::DebugTools
