#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/time/DateTime.h"
#include "services/net/ResponseHeaders.h"

namespace VeltoEngine {

// The files a download keeps beside itself in the data folder: the cache
// file (the exact body bytes) and the header file (the response headers as
// a small brace-delimited list of quoted name/value pairs), and the rules
// that judge from those headers whether a stored copy is still in date.
namespace DownloadCacheFiles {

constexpr const char* NEW_LINE = "\r\n";
constexpr const char* DATE_KEY = "DATE";
constexpr const char* CACHE_CONTROL_KEY = "CACHE-CONTROL";
constexpr const char* MAX_AGE_KEY = "max-age";
constexpr const char* HEADER_INFO_SUFFIX = "_headerInfo.txt";
constexpr const char* URL_FILENAME_REPLACEMENT = "_";
// The longest file name most file systems take.
constexpr size_t MAX_FILE_NAME_BYTES = 255;

// The URL with "://", ".", "/", "?", "&" and "=" (in that order) replaced by "_".
std::string FileNameFromUrl(std::string_view url);
// A derived name may be used as a file in the data folder: not empty, not
// too long, and free of bytes that some file systems treat as separators or
// that no file name should hold (control characters, backslash).
bool IsSafeFileName(std::string_view name);
// The header file beside a body file: the path cut at a last "." that
// stands after the last "/", then "_headerInfo.txt".
std::string HeaderInfoPath(std::string_view bodyPath);

// The header file's text: "{", then per header CR LF, a tab and
// "name":"value" with commas between, then CR LF "}". Names and values are
// written as they are, without escaping; only a CR or LF inside one is left
// out, so that each header keeps its own line.
std::string BuildHeaderFileText(const ResponseHeaders& headers);
// A header file's text without its layout: every CR LF, tab, "{" and "}"
// removed.
std::string StripHeaderFileLayout(std::string_view text);
// Pairs the double quotes of stripped text from left to right; the strings
// between them are taken alternately as name and value (an empty name is
// skipped) and added to `into` unless the name is there already. A quote
// inside a value shifts the pairing from that point on; an unpaired last
// quote holds nothing.
void AddHeaderFilePairs(std::string_view stripped, ResponseHeaders& into);
// Both steps at once.
void ReadHeaderFileText(std::string_view text, ResponseHeaders& into);

// The cache time-out in seconds from a cache-control value: every part
// separated by "," is examined and a later match wins; "max-age=N" gives N
// (0 or not a number gives -1), "no-cache" or "no-store" gives -1, and no
// match gives -1.
int64_t ParseCacheTimeoutSeconds(std::string_view cacheControl);

// The freshness of a stored copy, from its headers.
struct Freshness {
  DateTime downloadTime;       // UTC
  int64_t cacheTimeoutSeconds = 0;
  bool useCacheTimeout = true;  // false: no cache-control header, the copy never goes stale

  // In date: a positive time-out that has not yet run out at `nowUtc`.
  bool IsInDate(DateTime nowUtc) const;
};
// The download time is the "DATE" header when it parses, else `nowUtc`.
// Without a "CACHE-CONTROL" header the time-out is 0 and the time-out is
// not applied.
Freshness ComputeFreshness(const ResponseHeaders& headers, DateTime nowUtc);

// Creates `folder` (and its parents) when missing. On failure logs
// "Failed to Create directory, EXEPTION: " + the error at error level.
bool EnsureFolder(const std::string& folder);
// A temporary file beside `path` that no other write uses, in this process
// or another: two downloads of one URL, or a cache write racing a
// download, each fill their own. "NAME.PID-N.partial", with NAME cut so
// that the whole stays within MAX_FILE_NAME_BYTES.
std::string TemporaryPathFor(const std::string& path);
constexpr const char* TEMPORARY_SUFFIX = ".partial";
// Replaces the file at `path` with `bytes` through a temporary file in the
// same folder and a rename, so that a crash or a failed write never leaves
// a truncated file in its place. On failure `error` says why.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);
// Its two last steps for a file written in full at `temp` (in the same
// folder as `path`): the flush to disk (long for a large file; it may run
// off the main thread) and the rename over `path`. On failure `temp` is
// removed and `error` says why.
bool FlushFile(const std::string& temp, std::string& error);
bool RenameOver(const std::string& temp, const std::string& path, std::string& error);

}  // namespace DownloadCacheFiles
}  // namespace VeltoEngine
