/*
 * Takes an exclusive lock without waiting and ties it to an open descriptor, which the FileLock
 * object then owns.
 */
#include "engine/platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileLock::EResult FileLock::Take(const std::string& path, std::unique_ptr<FileLock>& lock, std::string& reason) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // In a folder that cannot be written an existing lock file still locks.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = "cannot open " + path + ": " + std::strerror(errno);
    return EResult::UNAVAILABLE;
  }
  int rc;
  // A signal can interrupt the call, which is then simply repeated.
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return EResult::HELD_ELSEWHERE;
    reason = "cannot lock " + path + ": " + std::strerror(error);
    return EResult::UNAVAILABLE;
  }
  lock.reset(new FileLock(fd));
  return EResult::TAKEN;
}

// Closing the descriptor releases the lock; the file itself stays.
FileLock::~FileLock() { ::close(_fd); }

}  // namespace engine
