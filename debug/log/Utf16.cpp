/*
 * Converts text between UTF-8 and UTF-16 and repairs malformed UTF-8. The UTF-8 readers alternate
 * between two steps: measure the ASCII run ahead and copy it in bulk, then decode one other
 * character and measure again.
 */
#include "debug/log/Utf16.h"

#include <cstdint>
#include <cstring>

#include "engine/ui/Utf8.h"

namespace VeltoEngine::DebugTools {

// Tested eight bytes at a time: log lines are nearly always ASCII
// throughout, and their conversion is then a plain widening copy.
size_t AsciiRunLength(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    // A byte outside ASCII has its top bit set. The loop below then finds the exact position
    // within this block, and also handles a tail shorter than eight bytes.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

void WidenAscii(std::string_view ascii, char16_t* units) {
  // Eight at a time as one vector conversion (the compiler's generic
  // vectors: a widening move on any target that has one).
  using Bytes = unsigned char __attribute__((vector_size(8)));
  using Units = uint16_t __attribute__((vector_size(16)));
  const char* bytes = ascii.data();
  size_t k = 0;
  for (; k + 8 <= ascii.size(); k += 8) {
    Bytes block;
    // Copied through memcpy because neither the text nor the output need be aligned for vector
    // access.
    std::memcpy(&block, bytes + k, sizeof block);
    const Units wide = __builtin_convertvector(block, Units);
    std::memcpy(units + k, &wide, sizeof wide);
  }
  for (; k < ascii.size(); ++k) units[k] = static_cast<unsigned char>(bytes[k]);
}

void AppendUtf16(std::u16string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const size_t run = AsciiRunLength(utf8.substr(i));
    if (run > 0) {
      const size_t at = out.size();
      out.resize(at + run);
      WidenAscii(utf8.substr(i, run), out.data() + at);
      i += run;
      // The text may end with the run, and the decoder must not be called at its end.
      if (i == utf8.size()) break;
    }
    const uint32_t cp = engine::ui::DecodeUtf8(utf8, i);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper part 0x3D and lower ten bits 0x200 give the pair D83D
      // DE00.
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
  // Each unit yields at least one byte, so this is a lower bound and other text may still grow the
  // string.
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    uint32_t cp = utf16[i];
    // A high surrogate counts only with a low one right after it; the pair is then consumed
    // together. D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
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

void AppendValidUtf8(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t run = AsciiRunLength(text.substr(i));
    out.append(text.data() + i, run);
    i += run;
    // Decoding and encoding again leaves a valid character as it was and writes the replacement
    // for a malformed one.
    if (i < text.size()) engine::ui::AppendUtf8(out, engine::ui::DecodeUtf8(text, i));
  }
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendValidUtf8(out, text);
  return out;
}

}  // namespace VeltoEngine::DebugTools
