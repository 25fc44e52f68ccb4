#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace VeltoEngine {

// The text pieces of asset reports. Padding counts characters (UTF-8 code
// points), not bytes, and never cuts a longer text.
namespace AssetReportText {

size_t CharacterCount(std::string_view text);
std::string PadLeft(std::string_view text, size_t width);
std::string PadRight(std::string_view text, size_t width);

using DFormatNumber = std::function<std::string(int64_t)>;
using DFormatString = std::function<std::string(const std::string&)>;

// formatString(formatNumber(number)); an empty formatNumber writes the
// number in decimal, an empty formatString leaves the text as it is. In a
// difference (asDiff) the text carries the change's sign and colour tag.
std::string GetNumberString(int64_t number, const DFormatNumber& formatNumber, const DFormatString& formatString,
                            bool asDiff);
// "<color=#FF0000>" for a rise with "+", "<color=#FFFFFF>" for a fall (its
// own minus sign), "<color=#7F7F7F>" for no change with "±"; then the text
// and "</color>".
std::string FormatNumberAsDiff(int64_t number, const DFormatNumber& formatNumber, const DFormatString& formatString);

// Bytes as "1.5 KB", "512.0 B " (unit padded to two characters).
std::string MemSize(int64_t bytes);
// A length in seconds with up to two decimals: "1.5", "1.23", "0".
std::string Seconds(float seconds);

}  // namespace AssetReportText

}  // namespace VeltoEngine
