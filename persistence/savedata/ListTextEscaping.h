#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VeltoEngine::SaveData {

// The escape character of list and pair texts: it goes before a separator
// or another escape character that belongs to an item's own text.
inline constexpr char LIST_TEXT_ESCAPE = '\\';

// Appends `text` with every separator and escape character behind an escape
// character. Texts without either are appended unchanged.
void AppendEscaped(std::string& out, std::string_view text, char separator);

// Splits at every separator that is not escaped, keeping empty parts, and
// removes the escapes from each part. A text without escapes splits exactly
// as a plain split does; a trailing separator ends the last part (no empty
// part after it).
std::vector<std::string> SplitEscaped(std::string_view text, char separator);

// The position of the first unescaped separator, npos when there is none.
size_t FindUnescaped(std::string_view text, char separator);

// Removes the escapes from a text.
std::string Unescape(std::string_view text);

}  // namespace VeltoEngine::SaveData
