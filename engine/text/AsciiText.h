#pragma once

#include <string_view>

// Text tests that do not depend on the process locale: the files, headers and
// settings we read are ASCII-framed whatever language the player's device
// runs in, and a locale-aware std::isspace or std::tolower can fold bytes of
// a UTF-8 sequence on a single-byte locale.
namespace engine::text {

// Space, tab, line feed, vertical tab, form feed and carriage return.
inline constexpr std::string_view ASCII_WHITE_SPACE = " \t\n\v\f\r";
// The optional white space of HTTP headers and of some of our own text forms.
inline constexpr std::string_view SPACE_AND_TAB = " \t";

constexpr bool IsAsciiWhiteSpace(char c) { return ASCII_WHITE_SPACE.find(c) != std::string_view::npos; }

// `text` without the characters of `characters` at either end.
std::string_view Trim(std::string_view text, std::string_view characters = ASCII_WHITE_SPACE);

// Equal when the letters A-Z and a-z are taken as one; every other byte,
// those of UTF-8 sequences included, must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace engine::text
