#pragma once

#include <memory>
#include <string>

namespace engine {

// An advisory lock on a file that only one process can hold at a time
// (flock). The operating system drops it when the process ends, however it
// ends, so a crash never leaves a stale lock behind.
class FileLock {
 public:
  enum class EResult { TAKEN, HELD_ELSEWHERE, UNAVAILABLE };

  // Takes the lock on `path`, creating the file when it is missing. On
  // HELD_ELSEWHERE another process holds it; on UNAVAILABLE the lock file
  // cannot be made or opened (a read-only folder), with `reason` saying why.
  static EResult Take(const std::string& path, std::unique_ptr<FileLock>& lock, std::string& reason);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int fd) : _fd(fd) {}
  int _fd;
};

}  // namespace engine
