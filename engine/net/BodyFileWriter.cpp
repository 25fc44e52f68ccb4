/*
 * Moves bytes from the calling thread to a file through a mutex-guarded queue that one background
 * thread empties in order. Push appends a piece and signals; Run takes one piece at a time, writes
 * it with the lock released and records a failure for the caller to find. A caller finishes by
 * polling IsDrained and then calling Close, which joins the thread before it closes the
 * descriptor.
 */
#include "engine/net/BodyFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {
// The file is handed to the disk in steps of this size as it grows, so
// that flushing it later has little left to wait for.
constexpr uint64_t WRITE_OUT_STEP = uint64_t{8} << 20;
}  // namespace

std::unique_ptr<BodyFileWriter> BodyFileWriter::Open(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<BodyFileWriter> writer(new BodyFileWriter(fd));
  // The thread holds a bare pointer, which stays valid because the destructor joins the thread
  // before the members go.
  writer->_thread = std::thread([w = writer.get()] { w->Run(); });
  return writer;
}

BodyFileWriter::BodyFileWriter(int fd) : _fd(fd) {}

BodyFileWriter::~BodyFileWriter() {
  Stop(true);
  if (_fd >= 0) ::close(_fd);
}

bool BodyFileWriter::Push(const char* data, size_t bytes) {
  {
    std::lock_guard lock(_mutex);
    // One piece always fits, so that a piece larger than the bound still goes.
    if (!_queue.empty() && _queuedBytes + bytes > MAX_QUEUED_BYTES) return false;
    _queue.emplace_back(data, bytes);
    _queuedBytes += bytes;
  }
  _wake.notify_one();
  return true;
}

bool BodyFileWriter::IsDrained() const {
  std::lock_guard lock(_mutex);
  // The piece being written has already left the queue, so an empty queue alone would report too
  // early; `_busy` covers that gap.
  return (_queue.empty() && !_busy) || !_error.empty();
}

std::string BodyFileWriter::Error() const {
  std::lock_guard lock(_mutex);
  return _error;
}

std::string BodyFileWriter::Close() {
  Stop(false);
  // With the thread joined, `_fd` and `_error` need no lock here. An earlier write error is kept
  // over one from close, and the -1 below stops the destructor from closing the descriptor again.
  if (_fd >= 0 && ::close(_fd) != 0 && _error.empty()) _error = std::strerror(errno);
  _fd = -1;
  return _error;
}

void BodyFileWriter::Stop(bool dropQueued) {
  {
    std::lock_guard lock(_mutex);
    if (dropQueued) {
      _queue.clear();
      _queuedBytes = 0;
    }
    _stopping = true;
  }
  _wake.notify_one();
  if (_thread.joinable()) _thread.join();
}

void BodyFileWriter::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
    // Stopping alone does not end the loop while pieces remain: Close gets them all written,
    // whereas the destructor empties the queue first.
    if (_queue.empty() || !_error.empty()) return;
    std::string piece = std::move(_queue.front());
    _queue.pop_front();
    _busy = true;
    lock.unlock();
    std::string error;
    for (size_t done = 0; done < piece.size();) {
      // A write may take only part of the piece, so `done` advances by what was taken; an
      // interrupted call is simply repeated.
      const ssize_t n = ::write(_fd, piece.data() + done, piece.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = std::strerror(n < 0 ? errno : ENOSPC);
        break;
      }
      done += static_cast<size_t>(n);
    }
    _written += piece.size();
#ifdef __linux__
    // Starts the disk write of what has arrived without waiting for it.
    if (error.empty() && _written - _writtenOut >= WRITE_OUT_STEP) {
      ::sync_file_range(_fd, static_cast<off_t>(_writtenOut), static_cast<off_t>(_written - _writtenOut),
                        SYNC_FILE_RANGE_WRITE);
      _writtenOut = _written;
    }
#endif
    lock.lock();
    _busy = false;
    _queuedBytes -= piece.size();
    if (!error.empty()) {
      _error = error;
      _queue.clear();
      _queuedBytes = 0;
      return;
    }
  }
}

}  // namespace engine
