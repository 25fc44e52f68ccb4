#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VeltoEngine::DebugTools {

// 32-bit FNV-1a over the bytes (as unsigned values), then a final mix:
// h += h << 13; h ^= h >> 7; h += h << 3; h ^= h >> 17; h += h << 5, the
// right shifts arithmetic, all with 32-bit wrap-around.
int32_t LogHash(const std::vector<uint8_t>& bytes);

// Text as ASCII bytes: every character (code point) outside ASCII is "?".
std::vector<uint8_t> AsciiBytes(std::string_view utf8);

}  // namespace VeltoEngine::DebugTools
