// Any text as a stored list (or dictionary) text: it splits into parts in
// either form, and parts written in the escaped form split back to the
// same parts, keys with separators included.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/savedata/ListTextEscaping.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace L = VeltoEngine::SaveData;
  if (size < 1) return 0;
  const char separator = static_cast<char>(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool escaped = L::IsEscapedListText(text, separator);
  const std::vector<std::string> parts = L::SplitListText(text, separator, escaped);
  // A dictionary pair splits at its first unescaped key/value separator.
  for (const std::string& part : parts) {
    const size_t at = L::FindUnescaped(part, ':');
    Check(at == std::string::npos || (at < part.size() && part[at] == ':'));
    L::Unescape(std::string_view(part).substr(0, at == std::string::npos ? part.size() : at));
  }
  if (!L::CanEscapeListText(separator)) return 0;
  std::string written;
  for (const std::string& part : parts) {
    L::AppendEscaped(written, part, separator);
    written += separator;
  }
  L::AppendEscapedListTextEnd(written);
  Check(L::IsEscapedListText(written, separator));
  Check(L::SplitListText(written, separator, true) == parts);
  return 0;
}
