/*
 * Turns a start-up parameter into a URL or a path under the content folder. ValidateURL decodes
 * the text first, then either returns it, when it begins with "http", or checks it as a path and
 * joins it to FULL_DATA_PATH, which is worked out once and cached. A refusal is logged and gives
 * an empty string, so callers have to test for that.
 */
#include "shell/startup/BootParams.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"

namespace {

std::optional<std::string>& FullDataPath() {
  static std::optional<std::string> path;
  return path;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; a malformed escape fails the whole text.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the sign: "%4" fails here, while "%41" gives 4 * 16 + 1 = 65, the
    // letter A.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits, so decoded text is not scanned again: "%2541" gives "%41".
    i += 2;
  }
  return out;
}

// A path that stays inside the folder it is appended to: not absolute, no
// drive prefix, no NUL byte, and no ".." step (either separator counts).
bool StaysInsideFolder(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return false;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return false;
  size_t start = 0;
  // The <= lets the empty step after a trailing separator be looked at too. Only a whole step
  // counts: "a/../b" is refused, "a..b" is not.
  while (start <= path.size()) {
    const size_t end = path.find_first_of("/\\", start);
    const std::string_view step = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (step == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search goes on after the inserted text, so a replacement is never matched again. The text
  // in from must not be empty, or the loop would not end.
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

}  // namespace

ENGINE_STATIC_RESET("BootParams", [] { BootParams::ResetForTests(); });

void BootParams::ResetForTests() { FullDataPath().reset(); }

// The returned reference points into the cache and holds until ResetForTests empties it.
const std::string& BootParams::FULL_DATA_PATH() {
  if (!FullDataPath()) {
    // The prefix ends in the root's slash already; an absolute folder adds no second one.
    std::string folder = engine::Paths::ContentPath();
    if (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    FullDataPath() = std::string(PREPEND_FILE_PATH) + folder;
  }
  return *FullDataPath();
}

std::optional<std::string> BootParams::GetBootParam(std::string_view /*name*/, bool /*validate*/) {
  return std::nullopt;
}

std::string BootParams::ValidateURL(std::string_view url) {
  // Decoding has to come before the checks: "%2e%2e/x" shows its ".." step only once decoded.
  const std::optional<std::string> decoded = Unescape(url);
  if (!decoded) {
    engine::Log::Error(std::string(LOG_TAG) + "ValidateURL: Malformed escape in '" + std::string(url) + "'");
    return {};
  }
  if (decoded->rfind("http", 0) == 0) return *decoded;
  if (!StaysInsideFolder(*decoded)) {
    engine::Log::Error(std::string(LOG_TAG) + "ValidateURL: Refused a path that leaves the data folder: '" +
                       *decoded + "'");
    return {};
  }
  return ReplaceAll(FULL_DATA_PATH(), "%20", " ") + "/" + *decoded;
}
