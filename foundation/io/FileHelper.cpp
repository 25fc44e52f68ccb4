/*
 * Reads, writes, copies, moves and deletes files and folders, and joins paths as text. Text writes
 * and file copies build their result under a unique temporary name beside the target, then rename
 * or link it into place, so a half-written file does not appear under the final name. Listings are
 * sorted snapshots, which lets callbacks change a folder while it is being visited. Most
 * operations report failure by a return value or a log entry, but ForEachLine throws.
 */
#include "foundation/io/FileHelper.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* LOG_TAG = "[FileHelper] ";

// A name beside `target` that no other call of this process uses.
fs::path UniqueSibling(const fs::path& target, const char* purpose) {
  static std::atomic<uint64_t> counter{0};
  fs::path sibling = target;
  // For "a.txt" and "tmp" the name is "a.txt.tmp-", the process id, "-" and a number. The id
  // separates processes and the atomic counter separates threads. Staying in the target's folder
  // normally keeps both names on one file system, which a rename needs.
  sibling += std::string(".") + purpose + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  return sibling;
}

bool WriteBytesAtomically(const fs::path& path, std::string_view bytes) {
  // A link is written through to the file it names, as a plain write would.
  std::error_code linkError;
  fs::path target = path;
  if (fs::is_symlink(path, linkError)) {
    const fs::path resolved = fs::weakly_canonical(path, linkError);
    if (!linkError) target = resolved;
  }
  const fs::path temp = UniqueSibling(target, "tmp");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes buffered bytes out now, so a failed write shows in the stream's state before
    // the old file is replaced.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  // The rename swaps the whole file in one step: a reader opens either the old contents or the new
  // ones.
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

// The last line gets a newline as well, and an empty list gives empty text rather than one blank
// line.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

std::vector<FileHelper::FileInfo> List(const fs::path& dir, bool wantDirectories, bool skipLinkedDirectories = false) {
  std::vector<FileHelper::FileInfo> found;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  // A folder that cannot be opened looks the same as an empty one to the caller.
  if (ec) return found;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    // Both type tests follow links: a link to a folder counts as a folder, and a dangling link is
    // neither kind and is dropped.
    const bool isDirectory = entry.is_directory(typeError);
    const bool isFile = entry.is_regular_file(typeError);
    if (wantDirectories ? !isDirectory : !isFile) continue;
    if (wantDirectories && skipLinkedDirectories && entry.is_symlink(typeError)) continue;
    found.push_back({entry.path().filename().string(), entry.path().string(), true});
  }
  // The file system promises no order, so sorting makes visits repeatable. Names compare by
  // character code, which puts "B" before "a".
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a._name < b._name; });
  return found;
}

// Whether `inner` is `outer` or lies below it, after resolving both.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
  // Paths are compared part by part, not as text, so "/a/bc" is not taken to be inside "/a/b".
  // Empty parts, such as the one a trailing slash leaves, are dropped so that "/a/b/" equals
  // "/a/b".
  auto parts = [](const fs::path& p) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(p, ec), ec);
    std::vector<fs::path> result;
    for (const fs::path& part : resolved)
      if (!part.empty()) result.push_back(part);
    return result;
  };
  const std::vector<fs::path> a = parts(inner);
  const std::vector<fs::path> b = parts(outer);
  // The size test must come first: it keeps std::equal from reading past the end of the shorter
  // inner path.
  return b.size() <= a.size() && std::equal(b.begin(), b.end(), a.begin());
}

// Copies `from` over `to` (replacing it) through a temporary file, so a
// failed copy leaves any old `to` intact.
bool CopyReplacing(const fs::path& from, const fs::path& to, std::error_code& ec) {
  const fs::path temp = UniqueSibling(to, "tmp");
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

// Puts the file `from` at `to` without replacing anything that is there.
bool LinkWithoutReplacing(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // Creating a hard link fails if the name is taken, so the check and the placing are one step. On
  // success `from` still exists as a second name, whereas the rename further down uses it up;
  // callers therefore remove `from` afterwards and ignore the result.
  fs::create_hard_link(from, to, ec);
  if (!ec) return true;
  // The error stays in `ec`, so the caller can tell a taken name from other failures.
  if (ec == std::errc::file_exists) return false;
  // File systems without hard links: check, then rename.
  std::error_code existsError;
  if (fs::exists(to, existsError)) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  ec.clear();
  fs::rename(from, to, ec);
  return !ec;
}

void LogFailure(const char* operation, const std::string& description) {
  engine::Log::Info(std::string(LOG_TAG) + operation + ": " + description);
}
}  // namespace

void FileHelper::EnsureContainingDirectoryExists(const std::string& filePath) {
  const fs::path dir = fs::path(filePath).parent_path();
  // A bare name such as "a.txt" has no parent part and refers to the current folder, so there is
  // nothing to create.
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Failure is only logged here; callers learn of it when their own write or copy into the folder
  // fails.
  if (ec || !fs::is_directory(dir, ec))
    engine::Log::Warning(std::string(LOG_TAG) + "EnsureDirectoryExists: Failed to create directory: " + dir.string());
}

bool FileHelper::WriteTextFile(const std::string& filePath, std::string_view fileContents) {
  EnsureContainingDirectoryExists(filePath);
  // An empty path is refused before the write, because the temporary name would otherwise be built
  // from nothing.
  if (filePath.empty() || !WriteBytesAtomically(filePath, fileContents)) {
    engine::Log::Warning(std::string(LOG_TAG) + "WriteTextFile: Failed to write file:" + filePath);
    return false;
  }
  return true;
}

bool FileHelper::WriteTextFile(const std::string& filePath, const std::vector<std::string>& fileLines) {
  return WriteTextFile(filePath, JoinLines(fileLines));
}

void FileHelper::ForEachFileInDirectory(const std::string& dirPath, const FileAction& action, const FileMatch& match) {
  std::error_code ec;
  if (dirPath.empty() || !fs::is_directory(dirPath, ec)) return;
  // The list is complete before the first callback, so the action may delete or add files without
  // disturbing the walk. Subfolders are not entered.
  ForEachFile(List(dirPath, false), action, match);
}

void FileHelper::ForEachFileInDirectory(const DirectoryInfo* dir, const FileAction& action, const FileMatch& match) {
  if (dir) ForEachFileInDirectory(dir->_fullName, action, match);
}

void FileHelper::ForEachFile(const std::vector<FileInfo>& files, const FileAction& action, const FileMatch& match) {
  if (!action) return;
  // An empty match accepts every entry.
  for (const FileInfo& file : files)
    if (!match || match(file)) action(file);
}

void FileHelper::ForEachSubDirectory(const std::string& dirPath, const FileAction& action, const FileMatch& match) {
  std::error_code ec;
  if (dirPath.empty() || !fs::is_directory(dirPath, ec)) return;
  ForEachDirectory(List(dirPath, true), action, match);
}

void FileHelper::ForEachSubDirectory(const DirectoryInfo* dir, const FileAction& action, const FileMatch& match) {
  if (dir) ForEachSubDirectory(dir->_fullName, action, match);
}

void FileHelper::ForEachDirectory(const std::vector<DirectoryInfo>& dirs, const FileAction& action,
                                  const FileMatch& match) {
  // The folder list passes straight through because DirectoryInfo and FileInfo are the same type.
  ForEachFile(dirs, action, match);
}

std::string FileHelper::AddLocalFileUrlScheme(std::string_view absolutePath) {
  if (absolutePath.empty()) return "file:///";
  if (absolutePath.front() == '/') return "file://" + std::string(absolutePath);
  return "file:///" + std::string(absolutePath);
}

// Reads the whole file, splits it into lines, lets the callback step through them and, when a save
// path is given, writes the list back. The input is closed before the save, so both paths may name
// the same file.
void FileHelper::ForEachLine(const std::string& filePath, const DForEachLineAction& lineAction,
                             const std::string& saveFilePath) {
  std::string text;
  {
    std::error_code ec;
    std::ifstream in(filePath, std::ios::binary);
    // Opening a folder as a stream can succeed on some platforms and fail only on reading, so
    // folders are ruled out explicitly.
    if (filePath.empty() || !in || fs::is_directory(filePath, ec)) {
      const std::string message = "Failed to read file: " + filePath;
      engine::Log::Error(message);
      throw FileHelperError(message);
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      const std::string message = "Failed to read file: " + filePath;
      engine::Log::Error(message);
      throw FileHelperError(message);
    }
  }
  // Drops the UTF-8 byte order mark so that it does not stick to the first line; a save does not
  // put it back.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  std::vector<std::string> lines;
  size_t start = 0;
  // Line feed, carriage return and the pair of both each end one line, so mixed endings split
  // correctly. A save writes line feeds only.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text, start, i - start);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only text after the last line ending makes a further line, so a file ending in a newline gains
  // no empty last line.
  if (start < text.size()) lines.emplace_back(text, start, text.size() - start);

  if (lineAction) {
    int64_t index = 0;
    // The size is read again on each pass, so the bound follows the list as the callback left it.
    while (index < static_cast<int64_t>(lines.size())) {
      const int skip = lineAction(lines, static_cast<int>(index));
      // A negative count would revisit lines for ever.
      index += static_cast<int64_t>(skip < 0 ? 0 : skip) + 1;
    }
  }

  if (!saveFilePath.empty()) {
    std::error_code ec;
    const fs::path dir = fs::path(saveFilePath).parent_path();
    // An error here is not examined, since the write that follows fails and throws if the folder
    // is missing.
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (!WriteBytesAtomically(saveFilePath, JoinLines(lines)))
      throw FileHelperError("Failed to write file: " + saveFilePath);
  }
}

std::string FileHelper::CombinePaths(const std::vector<std::string>& paths) {
  std::string result;
  for (const std::string& part : paths) {
    if (part.empty()) continue;
    // An absolute part discards all that came before it: "/a", "b", "/c", "d" gives "/c/d". Empty
    // parts are skipped and add no slash.
    if (part.front() == '/' || result.empty()) {
      result = part;
    } else {
      if (result.back() != '/') result += '/';
      result += part;
    }
  }
  return result;
}

bool FileHelper::IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length of 4 keeps the null character in the set; without it the view would stop
  // before it. Names such as "a..b" pass, since only the exact names "." and ".." are refused.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// Splits the relative path at both kinds of slash and accepts it only if each segment is a plain
// name. Under "/data", "a\b/c" becomes "/data/a/b/c", while "a/../b", "a//b" and "a/" are refused.
// The check works on the text alone and does not touch the disk.
std::optional<std::string> FileHelper::CombineUnderFolder(const std::string& folder, std::string_view relativePath) {
  bool ok = !relativePath.empty() && relativePath.front() != '/' && relativePath.front() != '\\';
  std::vector<std::string_view> segments;
  size_t start = 0;
  // The index runs one past the end so that the last segment, which has no separator after it, is
  // checked too.
  for (size_t i = 0; ok && i <= relativePath.size(); ++i) {
    if (i < relativePath.size() && relativePath[i] != '/' && relativePath[i] != '\\') continue;
    const std::string_view segment = relativePath.substr(start, i - start);
    ok = IsPlainName(segment);
    segments.push_back(segment);
    start = i + 1;
  }
  if (!ok) {
    std::string shown(relativePath);
    // A null character could cut the logged path short, so it is shown as a question mark.
    std::replace(shown.begin(), shown.end(), '\0', '?');
    engine::Log::Error(std::string(LOG_TAG) + "CombineUnderFolder: Refused a path that leaves its folder: " + shown);
    return std::nullopt;
  }
  std::string result = folder;
  for (std::string_view segment : segments) {
    if (!result.empty() && result.back() != '/') result += '/';
    result += segment;
  }
  return result;
}

bool FileHelper::SafeDeleteFile(const std::string& file) {
  std::error_code ec;
  if (file.empty()) return false;
  const fs::file_status status = fs::symlink_status(file, ec);
  // Tested before `ec`, because a missing file can set an error as well. A file that is already
  // gone counts as success.
  if (status.type() == fs::file_type::not_found) return true;
  if (ec || status.type() == fs::file_type::directory) return false;
  // The status call did not follow links and neither does the removal, so a link is deleted and
  // the file it names stays.
  fs::remove(file, ec);
  return !ec;
}

bool FileHelper::SafeDeleteDirectory(const std::string& dir, bool recursive) {
  std::error_code ec;
  // Unlike the file version, a missing folder gives false. A link to a folder is refused too, so
  // its target's contents are not touched.
  if (dir.empty() || fs::symlink_status(dir, ec).type() != fs::file_type::directory) return false;
  if (recursive)
    fs::remove_all(dir, ec);
  else
    fs::remove(dir, ec);  // fails on a folder that is not empty
  return !ec;
}

bool FileHelper::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
  std::error_code ec;
  if (!fs::is_regular_file(fromFile, ec)) {
    LogFailure("SafeCopyFile", "Could not find file '" + fromFile + "'");
    return false;
  }
  EnsureContainingDirectoryExists(toFile);
  // Looking at the name itself, not through a link, makes even a dangling link count as taken.
  if (fs::exists(fs::symlink_status(toFile, ec))) {
    LogFailure("SafeCopyFile", "The file '" + toFile + "' already exists");
    return false;
  }
  const fs::path temp = UniqueSibling(toFile, "tmp");
  fs::copy_file(fromFile, temp, fs::copy_options::none, ec);
  // The return value is not needed, as each failure leaves its reason in `ec`. The temporary name
  // is removed in either case: after a link it is a spare second name, after a rename it is
  // already gone.
  if (!ec) LinkWithoutReplacing(temp, toFile, ec);
  std::error_code ignored;
  fs::remove(temp, ignored);
  if (ec) {
    LogFailure("SafeCopyFile", ec.message() + ": '" + fromFile + "' to '" + toFile + "'");
    return false;
  }
  return true;
}

bool FileHelper::SafeMoveFile(const std::string& fromFile, const std::string& toFile) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(fromFile, ec)) && !fs::is_symlink(fs::symlink_status(fromFile, ec))) {
    LogFailure("SafeMoveFile", "Could not find file '" + fromFile + "'");
    return false;
  }
  EnsureContainingDirectoryExists(toFile);
  if (fs::exists(fs::symlink_status(toFile, ec))) {
    LogFailure("SafeMoveFile", "The file '" + toFile + "' already exists");
    return false;
  }
  // Same file system: a hard link cannot replace anything, then the old
  // name goes.
  fs::create_hard_link(fromFile, toFile, ec);
  // For a moment both names refer to the same file. If the old name cannot be removed, the new one
  // is taken away again, so the move either completes or leaves the source where it was.
  if (!ec) {
    fs::remove(fromFile, ec);
    if (!ec) return true;
    std::error_code ignored;
    fs::remove(toFile, ignored);
    LogFailure("SafeMoveFile", ec.message() + ": '" + fromFile + "'");
    return false;
  }
  // The name can be taken between the earlier check and the link, so this error gets the same
  // message as that check.
  if (ec == std::errc::file_exists) {
    LogFailure("SafeMoveFile", "The file '" + toFile + "' already exists");
    return false;
  }
  // Another file system, or no hard links: copy, place, then remove the
  // source; any failure undoes the copy and keeps the source.
  const fs::path temp = UniqueSibling(toFile, "tmp");
  ec.clear();
  fs::copy_file(fromFile, temp, fs::copy_options::none, ec);
  if (!ec && LinkWithoutReplacing(temp, toFile, ec)) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    // The source goes only once the copy stands under its final name. If removing it fails, the
    // copy is deleted, and `ec` keeps the cause for the log below.
    fs::remove(fromFile, ec);
    if (!ec) return true;
    fs::remove(toFile, ignored);
  }
  std::error_code ignored;
  fs::remove(temp, ignored);
  LogFailure("SafeMoveFile", ec.message() + ": '" + fromFile + "' to '" + toFile + "'");
  return false;
}

namespace {
// Copies a folder tree into `to`, which must not exist yet.
bool CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directory(to, ec);
  if (ec) return false;
  for (const FileHelper::FileInfo& file : List(from, false)) {
    fs::copy_file(file._fullName, to / file._name, fs::copy_options::none, ec);
    // The first error stops the copy and leaves a partial tree, which the caller must remove.
    if (ec) return false;
  }
  for (const FileHelper::FileInfo& dir : List(from, true, true))
    if (!CopyTree(dir._fullName, to / dir._name)) return false;
  return true;
}
}  // namespace

// Moves a folder and replaces an existing target folder as a whole, without merging the two. The
// old target waits under a temporary name until the new one is in place, and each failure after
// that point puts it back.
bool FileHelper::SafeMoveDirectory(const std::string& fromDir, const std::string& toDir) {
  std::error_code ec;
  if (fromDir.empty() || toDir.empty() || fs::symlink_status(fromDir, ec).type() != fs::file_type::directory)
    return false;
  // Replacing the target must not delete the source, and a folder cannot
  // move into itself.
  if (IsSameOrInside(toDir, fromDir) || IsSameOrInside(fromDir, toDir)) return false;
  const fs::path to = fs::path(toDir);
  // The rename below does not create missing parents, so they must exist first.
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);

  // An existing target is moved aside first and removed only once the move
  // has succeeded; a failed move puts it back.
  fs::path aside;
  const fs::file_type targetType = fs::symlink_status(to, ec).type();
  if (targetType != fs::file_type::not_found) {
    // Only a real folder may be replaced; a file or a link at the target refuses the move.
    if (targetType != fs::file_type::directory) return false;
    aside = UniqueSibling(to, "replaced");
    fs::rename(to, aside, ec);
    if (ec) return false;
  }
  auto restore = [&]() {
    if (aside.empty()) return;
    std::error_code ignored;
    fs::rename(aside, to, ignored);
  };

  fs::rename(fromDir, to, ec);
  // A rename cannot cross file systems. The tree is then copied to a name beside the target, where
  // a rename works again, so the target does not appear half filled.
  if (ec == std::errc::cross_device_link) {
    const fs::path staged = UniqueSibling(to, "moving");
    std::error_code ignored;
    if (!CopyTree(fromDir, staged)) {
      fs::remove_all(staged, ignored);
      restore();
      return false;
    }
    ec.clear();
    fs::rename(staged, to, ec);
    if (ec) {
      fs::remove_all(staged, ignored);
      restore();
      return false;
    }
    // Reached only after the staged copy has its final name, so until then the source is still
    // whole.
    fs::remove_all(fromDir, ignored);
  } else if (ec) {
    restore();
    return false;
  }
  if (!aside.empty()) {
    std::error_code ignored;
    fs::remove_all(aside, ignored);
  }
  return true;
}

void FileHelper::SafeMoveDirectoryContents(const std::string& sourceDirName, const std::string& destDirName) {
  std::error_code ec;
  if (sourceDirName.empty() || !fs::is_directory(sourceDirName, ec)) return;
  if (!fs::is_directory(destDirName, ec)) fs::create_directories(destDirName, ec);
  // The two loops treat clashes differently: a file whose name is taken at the destination stays
  // in the source, while a subfolder replaces the one of the same name. The source folder itself
  // remains.
  for (const FileInfo& file : List(sourceDirName, false))
    SafeMoveFile(CombinePaths({sourceDirName, file._name}), CombinePaths({destDirName, file._name}));
  for (const FileInfo& dir : List(sourceDirName, true))
    SafeMoveDirectory(CombinePaths({sourceDirName, dir._name}), CombinePaths({destDirName, dir._name}));
}

namespace {
void DirectoryCopyAt(const fs::path& source, const fs::path& dest, bool copySubDirs,
                     const FileHelper::DDirectoryCopyFilter& filter, const fs::path* skipRoot) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return;
  // Listed before the destination is made, so new folders are not walked.
  const std::vector<FileHelper::FileInfo> files = List(source, false);
  // Linked folders are left out, so a link to a parent folder cannot make the walk endless.
  const std::vector<FileHelper::FileInfo> dirs = copySubDirs ? List(source, true, true) : std::vector<FileHelper::FileInfo>{};
  if (!fs::is_directory(dest, ec)) fs::create_directories(dest, ec);
  for (const FileHelper::FileInfo& file : files) {
    std::string name = file._name;
    // The filter is asked about files only; a subfolder is entered whatever its name.
    if (filter && !filter(name)) continue;
    // Tested after the filter, so the name checked is the one used for the destination.
    if (!FileHelper::IsPlainName(name)) {
      engine::Log::Error(std::string(LOG_TAG) + "DirectoryCopy: Refused a file name that leaves its folder: " + name);
      continue;
    }
    // An existing file is replaced. A failed copy is logged and the loop goes on with the next
    // file.
    if (!CopyReplacing(file._fullName, dest / name, ec))
      LogFailure("DirectoryCopy", ec.message() + ": '" + file._fullName + "'");
  }
  for (const FileHelper::FileInfo& dir : dirs) {
    // Copying "/a" to "/a/b/copy" still walks "/a/b" but skips "/a/b/copy".
    if (skipRoot && IsSameOrInside(dir._fullName, *skipRoot)) continue;
    DirectoryCopyAt(dir._fullName, dest / dir._name, true, filter, skipRoot);
  }
}
}  // namespace

void FileHelper::DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName, bool copySubDirs,
                               const DDirectoryCopyFilter& filter) {
  if (sourceDirName.empty() || destDirName.empty()) return;
  // Each path lying inside the other means they are the same folder, so there is nothing to copy.
  if (IsSameOrInside(sourceDirName, destDirName) && IsSameOrInside(destDirName, sourceDirName)) return;
  // A destination inside the source is left out of the walk, so the copy
  // never copies itself.
  const fs::path destRoot(destDirName);
  const bool destInsideSource = IsSameOrInside(destDirName, sourceDirName);
  // The pointer refers to a local path, which outlives the whole recursive walk; null means that
  // no folder needs skipping.
  DirectoryCopyAt(sourceDirName, destDirName, copySubDirs, filter, destInsideSource ? &destRoot : nullptr);
}
