#pragma once

#include <string>
#include <string_view>

namespace VeltoEngine::DebugTools {

// UTF-8 to UTF-16 units (malformed bytes become U+FFFD) and back (a lone
// surrogate becomes U+FFFD).
void AppendUtf16(std::u16string& out, std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

}  // namespace VeltoEngine::DebugTools

namespace VeltoEngine::DebugTools {

// The text with every malformed UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace VeltoEngine::DebugTools
