/*
 * Trims and compares text byte by byte under fixed ASCII rules, returning views into the caller's
 * text rather than copies.
 */
#include "engine/text/AsciiText.h"

namespace engine::text {

namespace {
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string_view Trim(std::string_view text, std::string_view characters) {
  const size_t first = text.find_first_not_of(characters);
  // When nothing remains, the empty view still points at the end of `text`, not at null.
  if (first == std::string_view::npos) return text.substr(text.size());
  const size_t last = text.find_last_not_of(characters);
  return text.substr(first, last - first + 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace engine::text
