#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::ui {

inline constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The code point at `i`, moving `i` past it. A malformed or truncated
// sequence yields the replacement character and moves one byte.
uint32_t DecodeUtf8(std::string_view text, size_t& i);
// Appends the UTF-8 bytes of `codepoint`. A surrogate (U+D800-U+DFFF) or a
// value past U+10FFFF has no UTF-8 form and is written as the replacement
// character, so the output is always valid UTF-8.
void AppendUtf8(std::string& out, uint32_t codepoint);

}  // namespace engine::ui
