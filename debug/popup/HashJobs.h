#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VeltoEngine::DebugTools {

// A scheduled hash: the main thread polls it and, once completed, waits for
// its end and reads the result. The job owns its bytes and its result.
class IHashJob {
 public:
  virtual ~IHashJob() = default;
  virtual bool IsCompleted() const = 0;
  // Waits for the end; the result.
  virtual int32_t Complete() = 0;
};

class IHashJobRunner {
 public:
  virtual ~IHashJobRunner() = default;
  virtual std::unique_ptr<IHashJob> Schedule(std::vector<uint8_t> bytes) = 0;
};

// Hashes on one worker thread of its own, jobs in order. Destroying it
// finishes the queued jobs and joins the thread.
class WorkerHashJobRunner final : public IHashJobRunner {
 public:
  WorkerHashJobRunner();
  ~WorkerHashJobRunner() override;
  std::unique_ptr<IHashJob> Schedule(std::vector<uint8_t> bytes) override;

 private:
  void Run(std::stop_token stop);
  std::mutex _mutex;
  std::condition_variable_any _wake;
  std::deque<std::function<void()>> _queue;
  std::jthread _thread;
};

// Hashes at once, on the calling thread (tests).
class ImmediateHashJobRunner final : public IHashJobRunner {
 public:
  std::unique_ptr<IHashJob> Schedule(std::vector<uint8_t> bytes) override;
};

}  // namespace VeltoEngine::DebugTools
