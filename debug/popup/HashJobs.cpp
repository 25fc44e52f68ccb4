/*
 * Runs hashes behind a polling interface, either on a worker thread or at once. The worker runner
 * wraps each request in a task, queues it under a mutex and returns the task's future as the job,
 * while Run takes tasks off the front one by one.
 */
#include "debug/popup/HashJobs.h"

#include <chrono>

#include "debug/popup/StackTraceHash.h"

namespace VeltoEngine::DebugTools {

namespace {
class FutureHashJob final : public IHashJob {
 public:
  explicit FutureHashJob(std::future<int32_t> result) : _result(std::move(result)) {}
  bool IsCompleted() const override {
    return _result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // get() empties the future, so neither method may be called on this job afterwards.
  int32_t Complete() override { return _result.get(); }

 private:
  std::future<int32_t> _result;
};

class DoneHashJob final : public IHashJob {
 public:
  explicit DoneHashJob(int32_t hash) : _hash(hash) {}
  bool IsCompleted() const override { return true; }
  int32_t Complete() override { return _hash; }

 private:
  int32_t _hash;
};
}  // namespace

// _thread is the last member declared, so the mutex, condition and queue exist before Run starts
// and outlive the join.
WorkerHashJobRunner::WorkerHashJobRunner() : _thread([this](std::stop_token stop) { Run(stop); }) {}

WorkerHashJobRunner::~WorkerHashJobRunner() {
  _thread.request_stop();
  _wake.notify_all();
  // The jthread joins here, after the queue is drained.
}

std::unique_ptr<IHashJob> WorkerHashJobRunner::Schedule(std::vector<uint8_t> bytes) {
  // std::function needs a copyable callable and packaged_task can only be moved, hence the shared
  // pointer.
  auto task = std::make_shared<std::packaged_task<int32_t()>>(
      [owned = std::move(bytes)] { return LogHash(owned); });
  std::future<int32_t> result = task->get_future();
  {
    std::lock_guard lock(_mutex);
    _queue.emplace_back([task] { (*task)(); });
  }
  _wake.notify_one();
  return std::make_unique<FutureHashJob>(std::move(result));
}

void WorkerHashJobRunner::Run(std::stop_token stop) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(_mutex);
      // Returns on new work or on a stop request. After a stop, remaining jobs still run, because
      // the loop only exits on an empty queue.
      _wake.wait(lock, stop, [this] { return !_queue.empty(); });
      if (_queue.empty()) return;  // stopping with nothing left
      job = std::move(_queue.front());
      _queue.pop_front();
    }
    // Runs outside the lock, so Schedule is not held up by a long hash.
    job();
  }
}

std::unique_ptr<IHashJob> ImmediateHashJobRunner::Schedule(std::vector<uint8_t> bytes) {
  return std::make_unique<DoneHashJob>(LogHash(bytes));
}

}  // namespace VeltoEngine::DebugTools
