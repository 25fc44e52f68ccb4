#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

struct HttpTransfer;

// The HTTP client's one worker thread: it drives libcurl's multi interface
// for every network transfer, so that no frame spends time taking in data.
// The main thread hands transfers over and takes back the finished ones;
// the worker never calls into a request or its listeners.
class HttpWorker {
 public:
  HttpWorker();
  // Stops the thread and joins it; transfers still running are dropped
  // without being finished (the client ends their requests).
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  void Add(std::shared_ptr<HttpTransfer> transfer);
  // Ends a transfer its request has let go (marked cancelled beforehand);
  // it is never handed back.
  void Cancel(std::shared_ptr<HttpTransfer> transfer);
  // The transfers that have ended since the last call, in the order they ended.
  std::vector<std::shared_ptr<HttpTransfer>> TakeFinished();

 private:
  void Run();
  // Takes what the main thread has handed over; false once stopping.
  bool TakeCommands();
  void Start(const std::shared_ptr<HttpTransfer>& transfer);
  void Drop(const std::shared_ptr<HttpTransfer>& transfer);
  void ResumePaused();
  void TakeEndedTransfers();
  // Hands back the ended transfers whose body file holds everything.
  void FinishWrittenBodies();
  void HandBack(std::shared_ptr<HttpTransfer> transfer);
  void Wake();

  CURLM* _multi = nullptr;

  // Shared with the main thread.
  std::mutex _mutex;
  std::vector<std::shared_ptr<HttpTransfer>> _added;
  std::vector<std::shared_ptr<HttpTransfer>> _cancelled;
  std::vector<std::shared_ptr<HttpTransfer>> _finished;
  bool _stopping = false;

  // The worker's own.
  std::vector<std::shared_ptr<HttpTransfer>> _running;  // in the multi handle
  std::vector<std::shared_ptr<HttpTransfer>> _writing;  // ended, body file still being written

  std::thread _thread;
};

}  // namespace engine
