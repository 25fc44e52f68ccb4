/*
 * Names cache files after URLs, stores response headers beside a cached body, judges from them how
 * long the copy stays fresh, and replaces files on disk. Headers go out through
 * BuildHeaderFileText and come back through ReadHeaderFileText, which strips the layout and then
 * pairs the quotes. Writing keeps a fixed order of temporary file, flush and rename. The one piece
 * of shared state is the counter that numbers temporary files.
 */
#include "services/net/DownloadCacheFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/text/AsciiText.h"
#include "persistence/time/InternetTime.h"

namespace VeltoEngine::DownloadCacheFiles {

namespace {

// Resumes behind the inserted text, so a replacement is not itself searched. `from` must not be
// empty: an empty string is found at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Names and values go into the file as they are, except a line break: it
// would split one header's line in two, and the reader drops CR LF anyway.
void AppendWithoutLineBreaks(std::string& out, std::string_view text) {
  for (const char ch : text)
    if (ch != '\r' && ch != '\n') out += ch;
}

}  // namespace

std::string FileNameFromUrl(std::string_view url) {
  std::string name(url);
  for (const char* part : {"://", ".", "/", "?", "&", "="}) ReplaceAll(name, part, URL_FILENAME_REPLACEMENT);
  return name;
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name.size() > MAX_FILE_NAME_BYTES) return false;
  for (const char ch : name) {
    // Where char is signed, a byte from 0x80 up would be negative and count as a control
    // character; the cast lets UTF-8 names pass.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f || ch == '\\' || ch == '/') return false;
  }
  return name != "." && name != "..";
}

std::string HeaderInfoPath(std::string_view bodyPath) {
  std::string path(bodyPath);
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot in a folder name must not cut the path: "/v1.2/body" gives "/v1.2/body_headerInfo.txt",
  // while "/v1/body.txt" gives "/v1/body_headerInfo.txt".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + HEADER_INFO_SUFFIX;
}

std::string BuildHeaderFileText(const ResponseHeaders& headers) {
  std::string text = "{";
  for (const auto& [name, value] : headers.entries()) {
    text += NEW_LINE;
    text += "\t\"";
    AppendWithoutLineBreaks(text, name);
    text += "\":\"";
    AppendWithoutLineBreaks(text, value);
    text += "\",";
  }
  text.pop_back();  // the comma after the last header, or the "{" when there is none
  text += NEW_LINE;
  text += "}";
  return text;
}

std::string StripHeaderFileLayout(std::string_view text) {
  std::string stripped(text);
  ReplaceAll(stripped, NEW_LINE, "");
  std::erase_if(stripped, [](char ch) { return ch == '\t' || ch == '{' || ch == '}'; });
  return stripped;
}

void AddHeaderFilePairs(std::string_view stripped, ResponseHeaders& into) {
  std::optional<std::string> pendingName;
  size_t at = 0;
  while ((at = stripped.find('"', at)) != std::string_view::npos) {
    const size_t close = stripped.find('"', at + 1);
    if (close == std::string_view::npos) break;  // an unpaired last quote holds no string
    std::string quoted(stripped.substr(at + 1, close - at - 1));
    at = close + 1;
    if (!pendingName) {
      // An empty string is skipped only while a name is awaited; as a value it is kept. A name
      // left without a value at the end is dropped.
      if (!quoted.empty()) pendingName = std::move(quoted);
    } else {
      into.Add(std::move(*pendingName), quoted);
      pendingName.reset();
    }
  }
}

void ReadHeaderFileText(std::string_view text, ResponseHeaders& into) {
  AddHeaderFilePairs(StripHeaderFileLayout(text), into);
}

int64_t ParseCacheTimeoutSeconds(std::string_view cacheControl) {
  int64_t timeout = -1;
  size_t start = 0;
  // The bound is inclusive, so an empty part after a last comma is still examined; `start` then
  // moves past the size and ends the loop. "max-age=60, no-store" gives -1, the reverse order
  // gives 60.
  while (start <= cacheControl.size()) {
    const size_t comma = std::min(cacheControl.find(',', start), cacheControl.size());
    const std::string_view part = cacheControl.substr(start, comma - start);
    start = comma + 1;
    if (part.find(MAX_AGE_KEY) != std::string_view::npos) {
      const size_t equals = part.find('=');
      // Exactly two pieces: one "=" only.
      if (equals == std::string_view::npos || part.find('=', equals + 1) != std::string_view::npos) continue;
      const std::string_view number = engine::text::Trim(part.substr(equals + 1), engine::text::SPACE_AND_TAB);
      int32_t seconds = 0;
      const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
      // "60s" parses as 60 but stops before the end, so it is reset to 0 and becomes -1. A number
      // too large for 32 bits ends the same way.
      if (ec != std::errc() || end != number.data() + number.size()) seconds = 0;
      timeout = seconds == 0 ? -1 : seconds;
    } else if (part.find("no-cache") != std::string_view::npos || part.find("no-store") != std::string_view::npos) {
      timeout = -1;
    }
  }
  return timeout;
}

bool Freshness::IsInDate(DateTime nowUtc) const {
  if (cacheTimeoutSeconds <= 0) return false;
  return nowUtc < downloadTime + TimeSpan::FromSeconds(static_cast<double>(cacheTimeoutSeconds));
}

Freshness ComputeFreshness(const ResponseHeaders& headers, DateTime nowUtc) {
  Freshness freshness;
  const std::string* date = headers.Find(DATE_KEY);
  const std::optional<DateTime> parsed = date ? InternetTime::ParseHttpDate(*date) : std::nullopt;
  freshness.downloadTime = parsed ? *parsed : nowUtc;
  if (const std::string* cacheControl = headers.Find(CACHE_CONTROL_KEY)) {
    freshness.cacheTimeoutSeconds = ParseCacheTimeoutSeconds(*cacheControl);
  } else {
    // IsInDate gives false for a time-out of 0, so a caller must look at useCacheTimeout first to
    // tell "no limit" from "run out".
    freshness.cacheTimeoutSeconds = 0;
    freshness.useCacheTimeout = false;
  }
  return freshness;
}

bool EnsureFolder(const std::string& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    engine::Log::Error("Failed to Create directory, EXEPTION: " + folder + ": " +
                       (ec ? ec.message() : std::string("not a directory")));
    return false;
  }
  return true;
}

std::string TemporaryPathFor(const std::string& path) {
  static std::atomic<uint64_t> next{0};
  const std::string tag = "." + std::to_string(::getpid()) + "-" + std::to_string(++next) + TEMPORARY_SUFFIX;
  const std::filesystem::path whole(path);
  std::string name = whole.filename().string();
  // The name is cut, not the tag, so shortened names stay distinct by process and number. With the
  // 13-byte tag ".42-1.partial" a 255-byte name keeps 242 bytes.
  if (name.size() + tag.size() > MAX_FILE_NAME_BYTES) name.resize(MAX_FILE_NAME_BYTES - tag.size());
  return (whole.parent_path() / (name + tag)).string();
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
  const std::string temp = TemporaryPathFor(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t written = 0;
  // write() may take fewer bytes than asked or be interrupted by a signal, so it goes on from
  // `written`. A return of 0 is reported as a full disk instead of looping for ever.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The flush must come first: a rename that reached the disk before the data could leave an empty
  // or cut file under `path` after a crash.
  return FlushFile(temp, error) && RenameOver(temp, path, error);
}

bool FlushFile(const std::string& temp, std::string& error) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  const bool synced = ::fsync(fd) == 0;
  // close() may overwrite errno, so the flush error is kept; it is also the one reported when both
  // fail.
  const int syncErrno = errno;
  if (::close(fd) != 0 || !synced) {
    error = std::strerror(synced ? errno : syncErrno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// rename() swaps the name in one step within a file system and fails across two, so `temp` has to
// lie in the same folder.
bool RenameOver(const std::string& temp, const std::string& path, std::string& error) {
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace VeltoEngine::DownloadCacheFiles
