#pragma once

#include <string>
#include <string_view>

namespace VeltoEngine {

// UTF-8 to UTF-16 code units and back. A malformed UTF-8 sequence becomes
// U+FFFD; an unpaired surrogate becomes U+FFFD in UTF-8.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace VeltoEngine
