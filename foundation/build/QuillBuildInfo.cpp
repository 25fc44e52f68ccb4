/*
 * Parses "KEY=value" text into two parallel lists and answers questions about them from one shared
 * state. Variables are read through GetVar, which calls Load first, so the resource is fetched at
 * the first read unless Initialize has already supplied the text; GetData looks at the state
 * without loading. Width and height are kept as numbers beside the lists until ResetForTests
 * replaces the whole state. AppVersionFacade builds on this and parses the bundle version into
 * numbers anew at each call.
 */
#include "foundation/build/QuillBuildInfo.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/render/Screen.h"
#include "engine/text/AsciiText.h"
#include "foundation/content/ContentAccess.h"

namespace {

struct BuildInfoState {
  bool loaded = false;  // the key list exists
  // keys[i] and values[i] come from the same line, so the two lists must grow together.
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::string data;
  // -1 means the size has not been read yet; see CachedSize.
  int width = -1;
  int height = -1;
};

// Built at the first call, so code that runs during static initialisation in another source file
// can already use it.
BuildInfoState& State() {
  static BuildInfoState state;
  return state;
}

ENGINE_STATIC_RESET("QuillBuildInfo", [] { QuillBuildInfo::ResetForTests(); });

// Initialize sets loaded too, so after a direct call to it the resource is not read until a reset.
void Load() {
  if (State().loaded) return;
  // A missing resource parses as empty text, which still makes the key list
  // (one empty key), so the load is not tried again.
  const std::optional<std::string> text = VeltoEngine::ContentAccess::LoadTextResource(QuillBuildInfo::RESOURCE_NAME);
  QuillBuildInfo::Initialize(text ? *text : std::string());
}

using engine::text::Trim;

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, so the char must be made unsigned
  // first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A decimal integer with optional blanks around it and an optional sign.
std::optional<int> ParseInt(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts no leading '+'.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // from_chars by itself would accept a second '-', so text such as "+-5" has to fail here.
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  // Wider than int because the magnitude of -2147483648 is one more than INT32_MAX.
  long long magnitude = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// The result has at least one piece: empty text gives one empty piece, and "en|" gives "en" and
// "". The pieces are copies, so the text may be a temporary.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

// The cache is a reference into State(); the load that GetVar may start refills the lists but
// leaves the sizes alone. Without a value the screen size goes through as text and is parsed back,
// while " 1280 " gives 1280 and "12px" gives 0.
int CachedSize(int& cache, const char* key, int screenSize) {
  if (cache == -1) {
    const std::string text = QuillBuildInfo::GetVar(key, std::to_string(screenSize));
    cache = screenSize;
    cache = ParseInt(text).value_or(0);
  }
  return cache;
}

}  // namespace

// For "A=1=2\r\nB\n" the keys become "A", "B" and an empty one, with the values "1", "" and "".
void QuillBuildInfo::Initialize(std::string_view data) {
  BuildInfoState& s = State();
  s.keys.clear();
  s.values.clear();
  s.data = std::string(data);
  s.loaded = true;
  // Lines end with "\n" (an "\r" before it belongs to the line end); a lone
  // "\r" stays in the line. The text after the last line end is a line too.
  size_t start = 0;
  for (;;) {
    size_t end = data.find('\n', start);
    const bool last = end == std::string_view::npos;
    std::string_view line = data.substr(start, last ? std::string_view::npos : end - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find('=');
    // A line without "=" still becomes a key, with an empty value that GetVar answers with the
    // default.
    if (first == std::string_view::npos) {
      s.keys.emplace_back(line);
      s.values.emplace_back();
    } else {
      const size_t second = line.find('=', first + 1);
      s.keys.emplace_back(line.substr(0, first));
      s.values.emplace_back(line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                     : second - first - 1));
    }
    if (last) break;
    start = end + 1;
  }
}

std::string QuillBuildInfo::GetVar(std::string_view key, std::string_view defaultValue) {
  Load();
  const BuildInfoState& s = State();
  for (size_t i = 0; i < s.keys.size(); ++i) {
    // The first line with the key decides: for "A=" followed by "A=5" the answer is the default,
    // not "5".
    if (s.keys[i] != key) continue;
    return s.values[i].empty() ? std::string(defaultValue) : s.values[i];
  }
  return std::string(defaultValue);
}

// With "LOG_2 NET" as the defines, the partial key "LOG_" gives "2". A define equal to the partial
// key gives an empty string, not the default.
std::string QuillBuildInfo::GetDefine(std::string_view partialKey, std::string_view defaultValue) {
  Load();
  for (const std::string& piece : Split(GetVar("DEFINES", ""), ' ')) {
    // A prefix match: a define that merely holds the partial key further in
    // is another define.
    if (piece.size() >= partialKey.size() && std::string_view(piece).substr(0, partialKey.size()) == partialKey)
      return piece.substr(partialKey.size());
  }
  return std::string(defaultValue);
}

std::string QuillBuildInfo::GetData() { return State().data; }

std::vector<std::string> QuillBuildInfo::GetLanguages(std::string_view defaultLang) {
  std::vector<std::string> languages = _pLanguages();
  if (languages.empty()) languages.emplace_back(defaultLang);
  return languages;
}

std::string QuillBuildInfo::_pAppName() { return GetVar("APP_NAME", "VANMOL"); }
std::string QuillBuildInfo::_pBambooVersion() { return GetVar("BAMBOO_VERSION", "0"); }
std::string QuillBuildInfo::_pBuildDate() { return GetVar("BUILD_DATE", "1985-08-26 01:20:00"); }
std::string QuillBuildInfo::_pBuildId() { return GetVar("BUILD_ID", "Internal"); }
std::string QuillBuildInfo::_pBundleId() { return GetVar("BUNDLE_ID", ""); }
std::string QuillBuildInfo::_pBundleVersion() { return GetVar("BUNDLE_VERSION", "0"); }
std::string QuillBuildInfo::_pCertificate() { return GetVar("CERTIFICATE", ""); }
std::string QuillBuildInfo::_pDefines() { return GetVar("DEFINES", ""); }
std::string QuillBuildInfo::_pDeviceCapabilities() { return GetVar("DEVICE_CAPS", ""); }
std::string QuillBuildInfo::_pOsVersion() { return GetVar("OS_VERSION", ""); }
std::string QuillBuildInfo::_pPlatform() { return GetVar("PLATFORM", "Web"); }
std::string QuillBuildInfo::_pProject() { return GetVar("PROJECT", "VANMOL"); }
std::string QuillBuildInfo::_pProjectCode() { return GetVar("PROJECT_CODE", "VANMOL"); }
// The string from GetVar lives until the whole expression ends, so it is still there when Lower
// copies the trimmed text.
bool QuillBuildInfo::_pSplitApk() { return Lower(Trim(GetVar("SPLIT_APK", "false"))) == "true"; }
std::string QuillBuildInfo::_pTitle() { return GetVar("TITLE", "Project Title"); }
std::string QuillBuildInfo::_pVersion() { return GetVar("VERSION", "0"); }
// The screen size is asked for at every call but counts only while the cache is unfilled.
int QuillBuildInfo::_pWidth() { return CachedSize(State().width, "WIDTH", engine::Screen::width()); }
int QuillBuildInfo::_pHeight() { return CachedSize(State().height, "HEIGHT", engine::Screen::height()); }
std::string QuillBuildInfo::_pColour() { return GetVar("COLOR", "#000"); }
std::string QuillBuildInfo::_pExportFormat() { return GetVar("EXPORT_FORMAT", ""); }
// Letter case is ignored but blanks are not: "AAB" matches and "aab " does not.
bool QuillBuildInfo::_pWantAab() { return Lower(_pExportFormat()) == "aab"; }
bool QuillBuildInfo::_pWantBitcode() { return Lower(_pExportFormat()) == "bitcode"; }

std::vector<std::string> QuillBuildInfo::_pLanguages() {
  std::vector<std::string> pieces = Split(GetVar("LANGS", ""), '|');
  // Split turns a missing value into one empty piece; passed on as a language code, it would keep
  // GetLanguages from using its default. Empty codes within a longer list stay.
  if (pieces.empty() || (pieces.size() == 1 && pieces[0].empty())) return {};
  return pieces;
}

// A fresh state has loaded false and both sizes at -1, so the next reads load and cache again.
void QuillBuildInfo::ResetForTests() { State() = BuildInfoState(); }

std::string AppVersionFacade::_pAppVersionString() { return QuillBuildInfo::_pBundleVersion(); }

// "1.2.3" gives {1, 2, 3, -1}, while "1", "1..2" and "1.-2" give nothing.
std::optional<AppVersionFacade::VersionNumber> AppVersionFacade::ParseVersion(std::string_view text) {
  std::vector<std::string> parts = Split(text, '.');
  // The upper limit also keeps the index into numbers within its four slots.
  if (parts.size() < 2 || parts.size() > 4) return std::nullopt;
  int numbers[4] = {0, 0, -1, -1};
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) return std::nullopt;
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // With digits alone left, this fails for a number too large for an int, such as 2147483648.
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    numbers[i] = value;
  }
  return VersionNumber{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<AppVersionFacade::VersionNumber> AppVersionFacade::_pAppVersion() {
  const std::string text = _pAppVersionString();
  std::optional<VersionNumber> version = ParseVersion(text);
  if (!version)
    engine::Log::Error("[AppVersionFacade] _pAppVersion: '" + text +
                       "' is not a version of two to four numbers separated by '.'");
  return version;
}
