/*
 * Builds the small text pieces of a report: padded columns, numbers, sizes and seconds. A number
 * is first written, then given its sign if it is a difference, then shaped, and last wrapped in
 * its colour tag. A padding function passed as formatString therefore counts the sign but not the
 * tag.
 */
#include "debug/assets/AssetReportText.h"

#include <cmath>

#include "engine/math/Math.h"
#include "foundation/extensions/TextExtensions.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/Utils.h"

namespace VeltoEngine::AssetReportText {

size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx and are skipped, so "±" (bytes C2 B1)
  // counts as one character.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string PadLeft(std::string_view text, size_t width) {
  const size_t n = CharacterCount(text);
  // The comparison must come first: width - n is unsigned and would wrap round for a text longer
  // than the width.
  return n >= width ? std::string(text) : std::string(width - n, ' ') + std::string(text);
}

std::string PadRight(std::string_view text, size_t width) {
  const size_t n = CharacterCount(text);
  return n >= width ? std::string(text) : std::string(text) + std::string(width - n, ' ');
}

namespace {
std::string Written(int64_t number, const DFormatNumber& formatNumber) {
  return formatNumber ? formatNumber(number) : std::to_string(number);
}
std::string Shaped(const std::string& text, const DFormatString& formatString) {
  return formatString ? formatString(text) : text;
}
}  // namespace

std::string FormatNumberAsDiff(int64_t number, const DFormatNumber& formatNumber, const DFormatString& formatString) {
  const engine::Color colour = number > 0   ? engine::Color(1, 0, 0, 1)
                               : number < 0 ? engine::Color(1, 1, 1, 1)
                                            : engine::Color(0.5f, 0.5f, 0.5f, 1);
  const char* prefix = number > 0 ? "+" : number < 0 ? "" : "±";
  return "<color=" + Extensions::ToRGBHash(colour) + ">" + Shaped(prefix + Written(number, formatNumber), formatString) +
         "</color>";
}

std::string GetNumberString(int64_t number, const DFormatNumber& formatNumber, const DFormatString& formatString,
                            bool asDiff) {
  if (asDiff) return FormatNumberAsDiff(number, formatNumber, formatString);
  return Shaped(Written(number, formatNumber), formatString);
}

std::string MemSize(int64_t bytes) { return Utils::MemSizeToString(bytes, "0.0", 2); }

std::string Seconds(float seconds) {
  // NaN and infinity are written as 0.
  return VeltoEngine::FormatNumber(std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0, "0.##");
}

}  // namespace VeltoEngine::AssetReportText
