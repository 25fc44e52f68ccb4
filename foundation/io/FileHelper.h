#pragma once

// File-system utilities: whole-file text writes into folders that may not
// exist yet, visiting the files and sub-folders of a folder, editing a text
// file line by line, joining paths, local file URLs, and deleting, copying
// and moving files and folders with a true/false result.
//
// No operation loses data when it fails part of the way: files are written
// to a temporary file beside the target and then renamed over it, a copy
// never leaves a half-written target, and a folder move that cannot finish
// leaves the source (and any folder it was to replace) in place.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised by ForEachLine when the file cannot be read or the result saved.
class FileHelperError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileHelper {
 public:
  // A file or folder as the visiting operations hand it out.
  struct FileInfo {
    std::string _name;      // without the folder
    std::string _fullName;  // the full path
    bool _exists = false;
  };
  using DirectoryInfo = FileInfo;

  // (lines, lineIdx) → further lines to step over after this one (0 = next).
  using DForEachLineAction = std::function<int(std::vector<std::string>& lines, int lineIdx)>;
  // (file name, may be changed) → copy it under that name.
  using DDirectoryCopyFilter = std::function<bool(std::string& filename)>;
  using FileAction = std::function<void(const FileInfo&)>;
  using FileMatch = std::function<bool(const FileInfo&)>;

  // Creates the folder part of the path with its parents (logs a failure).
  static void EnsureContainingDirectoryExists(const std::string& filePath);
  // Writes the whole file, replacing it; false (logged) when it failed, in
  // which case an existing file is left as it was.
  static bool WriteTextFile(const std::string& filePath, std::string_view fileContents);
  static bool WriteTextFile(const std::string& filePath, const std::vector<std::string>& fileLines);

  // The files (or immediate sub-folders) of a folder, sorted by name, that
  // `match` accepts (all when it is empty). A missing folder does nothing.
  static void ForEachFileInDirectory(const std::string& dirPath, const FileAction& action,
                                     const FileMatch& match = nullptr);
  static void ForEachFileInDirectory(const DirectoryInfo* dir, const FileAction& action,
                                     const FileMatch& match = nullptr);
  static void ForEachFile(const std::vector<FileInfo>& files, const FileAction& action,
                          const FileMatch& match = nullptr);
  static void ForEachSubDirectory(const std::string& dirPath, const FileAction& action,
                                  const FileMatch& match = nullptr);
  static void ForEachSubDirectory(const DirectoryInfo* dir, const FileAction& action,
                                  const FileMatch& match = nullptr);
  static void ForEachDirectory(const std::vector<DirectoryInfo>& dirs, const FileAction& action,
                               const FileMatch& match = nullptr);

  // "file:///" for an empty path, "file://" + path for one starting with
  // '/', else "file:///" + path. Nothing is escaped.
  static std::string AddLocalFileUrlScheme(std::string_view absolutePath);

  // Reads the lines (LF, CR LF or CR ends; a UTF-8 byte order mark is
  // dropped), lets `lineAction` edit them and, when `saveFilePath` is not
  // empty, writes them there. Raises FileHelperError when the file cannot
  // be read (logged) or saved. A negative step count counts as 0.
  static void ForEachLine(const std::string& filePath, const DForEachLineAction& lineAction,
                          const std::string& saveFilePath = "");

  // Joins parts with '/', unless a part already ends in a separator; a
  // rooted part starts the path afresh; empty parts are skipped. Only for
  // parts the program itself chose: see CombineUnderFolder.
  static std::string CombinePaths(const std::vector<std::string>& paths);
  // `folder` joined with a relative path taken from outside input; nothing
  // (logged) when the path is empty, rooted, or has an empty, "." or ".."
  // segment, a NUL or a ':' in it, so the result never leaves the folder.
  static std::optional<std::string> CombineUnderFolder(const std::string& folder, std::string_view relativePath);
  // Whether `name` is a single plain file or folder name.
  static bool IsPlainName(std::string_view name);

  // True when the file is gone afterwards (also when it never existed);
  // false for a folder or on any failure.
  static bool SafeDeleteFile(const std::string& file);
  static bool SafeDeleteDirectory(const std::string& dir, bool recursive);
  // Never overwrites: an existing target is a failure.
  static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);
  // Never overwrites; works across file systems.
  static bool SafeMoveFile(const std::string& fromFile, const std::string& toFile);
  // Replaces `toDir` with `fromDir`. Refused, with nothing changed, when the
  // source is missing, the two are the same, or one lies inside the other.
  static bool SafeMoveDirectory(const std::string& fromDir, const std::string& toDir);
  static void SafeMoveDirectoryContents(const std::string& sourceDirName, const std::string& destDirName);
  // Copies files (overwriting) and, with copySubDirs, sub-folders. The filter
  // may rename a file; a new name that is not a plain name is refused.
  static void DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName, bool copySubDirs,
                            const DDirectoryCopyFilter& filter = nullptr);
};
