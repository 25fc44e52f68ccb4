#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// Writes a response body to a file on a thread of its own, so that a slow
// or busy disk never holds up the client's worker and the other transfers it
// runs. Data waits in a bounded queue; when that is full the worker holds
// that one transfer back.
class BodyFileWriter {
 public:
  static constexpr size_t MAX_QUEUED_BYTES = size_t{32} << 20;

  // Makes or empties the file and starts the thread; nullptr with `error`
  // when the file cannot be opened.
  static std::unique_ptr<BodyFileWriter> Open(const std::string& path, std::string& error);
  // Stops at once: a write under way ends, the rest is dropped.
  ~BodyFileWriter();
  BodyFileWriter(const BodyFileWriter&) = delete;
  BodyFileWriter& operator=(const BodyFileWriter&) = delete;

  // Queues a copy of the bytes; false (nothing queued) when the queue is full.
  bool Push(const char* data, size_t bytes);
  // Everything queued has been written, or writing failed.
  bool IsDrained() const;
  // Ends the thread once drained and closes the file; returns Error().
  std::string Close();
  // The first failure; empty while there is none.
  std::string Error() const;

 private:
  explicit BodyFileWriter(int fd);
  void Run();
  void Stop(bool dropQueued);

  int _fd = -1;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::string> _queue;
  size_t _queuedBytes = 0;
  bool _busy = false;
  bool _stopping = false;
  std::string _error;
  uint64_t _written = 0;
  uint64_t _writtenOut = 0;
  std::thread _thread;
};

}  // namespace engine
