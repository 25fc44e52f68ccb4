/*
 * Stateless helpers for text, plus one that creates a texture. Wildcard matching works in two
 * steps, splitting the pattern into literal parts and then placing those in the text, so a caller
 * can split once and match many texts. Sizes are scaled here and written by FormatNumber. The
 * std::nullopt overloads hand a missing input straight through as a missing result.
 */
#include "foundation/text/Utils.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "foundation/text/NumberFormat.h"

namespace {

// The length of the UTF-8 sequence that starts at text[i], or 1 for a byte
// that does not start a valid sequence.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers.
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = 1;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass the end of
  // Unicode, so these ranges leave them out.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  else return 1;
  // A sequence cut off by the end of the text counts as a single stray byte, which also keeps the
  // loop below inside the text.
  if (i + length > text.size()) return 1;
  // Continuation bytes have the form 10xxxxxx; the mask keeps just those two top bits.
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return length;
}

// Plain ASCII ranges instead of the <cctype> functions, whose answers depend on the locale and
// which are undefined for negative char values.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The index is the number of divisions by 1024 that MemSizeToString has made.
constexpr const char* FILE_SIZE_SUFFIXES[] = {"B", "KB", "MB", "GB", "TB"};

}  // namespace

std::string Utils::MakeSafeIDStr(std::string_view unsafeIDStr, int maxLength) {
  if (unsafeIDStr.empty()) return std::string(unsafeIDStr);
  std::string out;
  // The input size is enough: no character yields more output characters than it has bytes.
  out.reserve(unsafeIDStr.size());
  for (size_t i = 0; i < unsafeIDStr.size();) {
    const char c = unsafeIDStr[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out.push_back(MakeSafeIDStrVars::IsValidChar(static_cast<char32_t>(c)) ? c : '_');
      ++i;
    } else {
      // One "_" per UTF-16 unit, as stored ids were made: two for a
      // character beyond the Basic Multilingual Plane (a four-byte
      // sequence), one for any other character or a stray byte.
      const size_t length = Utf8SequenceLength(unsafeIDStr, i);
      out.append(length == 4 ? 2 : 1, '_');
      i += length;
    }
  }
  // The sign test comes first because a negative length would turn into a huge size_t. The output
  // is pure ASCII by now, so the cut cannot split a character.
  if (maxLength >= 0 && static_cast<size_t>(maxLength) < out.size()) out.resize(static_cast<size_t>(maxLength));
  return out;
}

std::optional<std::string> Utils::MakeSafeIDStr(std::nullopt_t, int) { return std::nullopt; }

// 1536 bytes with "0.0" are divided once and give "1.5 KB"; -2048 gives "-2.0 KB". The unit is
// chosen before the number is rounded, so 1048575 bytes come out as "1024.0 KB".
std::string Utils::MemSizeToString(int64_t bytes, std::string_view numberFormat, int minSuffixLength) {
  const float sign = bytes < 0 ? -1.0f : 1.0f;
  // The magnitude through unsigned arithmetic: the most negative value has
  // no positive counterpart in 64 bits.
  const uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  // A float carries 24 significant bits, so larger sizes may already be rounded here.
  float value = static_cast<float>(magnitude);
  size_t suffix = 0;
  const size_t lastSuffix = std::size(FILE_SIZE_SUFFIXES) - 1;
  if (value >= 1024.0f) {
    do {
      // Beyond the last unit the number simply grows: 1024 to the fifth power is written as
      // "1024.0 TB".
      if (suffix == lastSuffix) break;
      ++suffix;
      value /= 1024.0f;
    } while (value >= 1024.0f);
  }
  std::string unit = FILE_SIZE_SUFFIXES[suffix];
  if (minSuffixLength >= 1 && unit.size() < static_cast<size_t>(minSuffixLength))
    unit.append(static_cast<size_t>(minSuffixLength) - unit.size(), ' ');
  return VeltoEngine::FormatNumber(static_cast<double>(sign * value), numberFormat) + " " + unit;
}

// "a*b*" gives "a", "b" and "". An empty pattern still gives one empty part, so the result is
// never an empty list.
std::vector<std::string> Utils::GetWildcardPatternParts(std::string_view pattern, char wildcard) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t pos = pattern.find(wildcard, start);
    if (pos == std::string_view::npos) break;
    parts.emplace_back(pattern.substr(start, pos - start));
    start = pos + 1;
  }
  parts.emplace_back(pattern.substr(start));
  return parts;
}

std::optional<std::vector<std::string>> Utils::GetWildcardPatternParts(std::nullopt_t, char) { return std::nullopt; }

// Each middle part takes its earliest place after the previous one, which leaves the most room for
// the rest, so no backtracking is needed. "a*b*c" on "aXbYc" moves position from 1 to 3 and then
// finds "c" at the end.
bool Utils::TextMatchesWildcardPattern(std::string_view text, const std::vector<std::string>& patternParts) {
  if (patternParts.empty()) return false;
  if (patternParts.size() == 1) return text == patternParts.front();
  const std::string& first = patternParts.front();
  // substr shortens the range at the end of the text, so a text shorter than the first part
  // compares unequal instead of throwing.
  if (text.substr(0, first.size()) != first) return false;
  size_t position = first.size();
  for (size_t i = 1; i + 1 < patternParts.size(); ++i) {
    const std::string& part = patternParts[i];
    if (part.empty()) continue;  // two wildcards in a row match like one
    const size_t found = text.find(part, position);
    if (found == std::string_view::npos) return false;
    position = found + part.size();
  }
  // The last part must lie after everything matched before it.
  const std::string& last = patternParts.back();
  // The size test must come first: it keeps the subtraction from wrapping and refuses overlaps,
  // such as "a*a" on "a", where position 1 plus 1 exceeds the size.
  return text.size() >= position + last.size() && text.substr(text.size() - last.size()) == last;
}

bool Utils::TextMatchesWildcardPattern(std::string_view text, std::string_view pattern, char wildcard) {
  return TextMatchesWildcardPattern(text, GetWildcardPatternParts(pattern, wildcard));
}

std::string Utils::FormatLikeInspectorVariable(std::string_view fieldName) {
  while (!fieldName.empty() && fieldName.front() == '_') fieldName.remove_prefix(1);
  if (fieldName.empty()) return "";
  // Reads past the end give a blank, so a final capital can start a word only through a lowercase
  // letter before it: "itemA" gives "Item A".
  auto at = [&](size_t i) -> char { return i < fieldName.size() ? fieldName[i] : ' '; };
  std::string out;
  out.push_back(ToUpper(fieldName[0]));
  for (size_t i = 1; i < fieldName.size(); ++i) {
    const char previous = at(i - 1), current = at(i), next = at(i + 1);
    // A run of capitals stays together, and its last letter opens a word when a lowercase one
    // follows: "myURLValue" gives "My URL Value". An underscore on either side suppresses the
    // blank, so "my_Value" gives "My_Value".
    const bool startsWord = previous != '_' && current != '_' && next != '_' && IsUpper(current) &&
                            ((i + 1 < fieldName.size() && IsLower(next)) || IsLower(previous));
    if (startsWord) out.push_back(' ');
    out.push_back(current);
  }
  return out;
}

// Each call creates a new texture and keeps no reference to it here.
engine::Texture2D* Utils::GetSolidTexture(const engine::Color& colour, int width, int height) {
  constexpr int MAX_SIDE = 16384;
  if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) {
    engine::Log::Error("[Utils] GetSolidTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is outside 1.." + std::to_string(MAX_SIDE));
    return nullptr;
  }
  engine::Texture2D* texture = engine::Texture2D::Create(width, height);
  texture->Fill(colour);
  // Must follow Fill, so that the upload covers the filled pixels.
  texture->Apply();
  return texture;
}
