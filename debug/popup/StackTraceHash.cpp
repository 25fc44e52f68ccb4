/*
 * Reduces text to ASCII bytes and hashes them into a signed 32-bit value.
 */
#include "debug/popup/StackTraceHash.h"

#include "engine/ui/Utf8.h"

namespace VeltoEngine::DebugTools {

namespace {
// Defined as arithmetic for negative values since C++20.
uint32_t ArithmeticShiftRight(uint32_t h, int n) { return static_cast<uint32_t>(static_cast<int32_t>(h) >> n); }
}  // namespace

int32_t LogHash(const std::vector<uint8_t>& bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  h += h << 13;
  // The sign bit fills in from the left: 0x80000000 shifted by 7 gives 0xFF000000, not 0x01000000.
  h ^= ArithmeticShiftRight(h, 7);
  h += h << 3;
  h ^= ArithmeticShiftRight(h, 17);
  h += h << 5;
  return static_cast<int32_t>(h);
}

std::vector<uint8_t> AsciiBytes(std::string_view utf8) {
  std::vector<uint8_t> out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
    } else {
      // Decoding moves i past the whole character, so a two-byte "é" yields a single "?".
      engine::ui::DecodeUtf8(utf8, i);
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace VeltoEngine::DebugTools
