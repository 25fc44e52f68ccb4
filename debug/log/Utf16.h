#pragma once

#include <string>
#include <string_view>

namespace VeltoEngine::DebugTools {

// UTF-8 to UTF-16 units (malformed bytes become U+FFFD) and back (a lone
// surrogate becomes U+FFFD).
void AppendUtf16(std::u16string& out, std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// The length of the run of ASCII bytes at the start of `text`.
size_t AsciiRunLength(std::string_view text);
// ASCII bytes as UTF-16 units, one each, into `units` (room for all).
void WidenAscii(std::string_view ascii, char16_t* units);

// The text with every malformed UTF-8 sequence replaced by U+FFFD; the
// appending form reuses `out`'s storage, so a caller that keeps one string
// for every record does not allocate per record.
std::string ValidUtf8(std::string_view text);
void AppendValidUtf8(std::string& out, std::string_view text);

}  // namespace VeltoEngine::DebugTools
