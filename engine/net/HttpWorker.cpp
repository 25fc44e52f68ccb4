/*
 * Runs libcurl transfers on one thread, fed and emptied through lists that the main thread shares
 * under `_mutex`. Each pass of Run takes new commands, resumes paused transfers, lets libcurl
 * work, collects what has ended and then sleeps in poll until there is activity, a wake-up or a
 * timeout. An ended transfer goes straight to the finished list, or first waits in `_writing`
 * until its body file is drained and closed. The multi handle's transfers are added and removed on
 * the worker thread alone.
 */
#include "engine/net/HttpWorker.h"

#include <algorithm>

#include "engine/net/HttpTransfer.h"

namespace engine {

namespace {
// How long the worker sleeps in libcurl with nothing to do but wait for the
// network or for the main thread's wake-up.
constexpr int IDLE_WAIT_MS = 1000;
// How often it looks again while a body file's disk is behind.
constexpr int DISK_WAIT_MS = 1;

void Erase(std::vector<std::shared_ptr<HttpTransfer>>& list, const HttpTransfer* transfer) {
  std::erase_if(list, [transfer](const std::shared_ptr<HttpTransfer>& t) { return t.get() == transfer; });
}
}  // namespace

HttpWorker::HttpWorker() : _multi(curl_multi_init()) {
  _thread = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  Wake();
  // Run takes its remaining handles out of the multi handle on its way out, so the join has to
  // come before the cleanup.
  _thread.join();
  curl_multi_cleanup(_multi);
}

void HttpWorker::Add(std::shared_ptr<HttpTransfer> transfer) {
  {
    std::lock_guard lock(_mutex);
    _added.push_back(std::move(transfer));
  }
  Wake();
}

void HttpWorker::Cancel(std::shared_ptr<HttpTransfer> transfer) {
  {
    std::lock_guard lock(_mutex);
    _cancelled.push_back(std::move(transfer));
  }
  Wake();
}

std::vector<std::shared_ptr<HttpTransfer>> HttpWorker::TakeFinished() {
  std::vector<std::shared_ptr<HttpTransfer>> finished;
  std::lock_guard lock(_mutex);
  finished.swap(_finished);
  return finished;
}

void HttpWorker::Wake() {
  // libcurl remembers a wake-up sent while no poll is under way and ends the next poll at once, so
  // a command queued just after TakeCommands does not wait out the idle time.
  if (_multi) curl_multi_wakeup(_multi);
}

void HttpWorker::Run() {
  while (TakeCommands()) {
    ResumePaused();
    int running = 0;
    curl_multi_perform(_multi, &running);
    TakeEndedTransfers();
    FinishWrittenBodies();
    // Nothing wakes the poll when a disk catches up, so the worker looks again after 1 ms instead
    // of 1000 while a body is paused or still being written.
    const bool diskBehind = !_writing.empty() || std::any_of(_running.begin(), _running.end(),
                                                             [](const auto& t) { return t->paused; });
    curl_multi_poll(_multi, nullptr, 0, diskBehind ? DISK_WAIT_MS : IDLE_WAIT_MS, nullptr);
  }
  // Stopping: whatever still runs is dropped; the client ends its requests.
  const std::vector<std::shared_ptr<HttpTransfer>> running = _running;
  for (const auto& t : running) Drop(t);
  _writing.clear();
}

bool HttpWorker::TakeCommands() {
  std::vector<std::shared_ptr<HttpTransfer>> added, cancelled;
  {
    std::lock_guard lock(_mutex);
    if (_stopping) return false;
    added.swap(_added);
    cancelled.swap(_cancelled);
  }
  // A transfer added and cancelled between two passes is in both lists: either Start sees the flag
  // and skips it, or Drop takes out what Start has just added.
  for (const auto& t : added) Start(t);
  for (const auto& t : cancelled) Drop(t);
  return true;
}

void HttpWorker::Start(const std::shared_ptr<HttpTransfer>& t) {
  {
    std::lock_guard lock(t->mutex);
    if (t->cancelled) return;
  }
  if (curl_multi_add_handle(_multi, t->easy) != CURLM_OK) {
    t->result = WebRequestResult::ConnectionError;
    t->error = "Could not start the transfer";
    HandBack(t);
    return;
  }
  t->inMulti = true;
  _running.push_back(t);
}

void HttpWorker::Drop(const std::shared_ptr<HttpTransfer>& t) {
  if (t->inMulti) {
    curl_multi_remove_handle(_multi, t->easy);
    t->inMulti = false;
  }
  Erase(_running, t.get());
  Erase(_writing, t.get());
}

void HttpWorker::ResumePaused() {
  // Resuming hands libcurl's kept data over at once; a transfer whose disk
  // is still behind pauses again.
  const std::vector<std::shared_ptr<HttpTransfer>> running = _running;
  for (const auto& t : running) {
    if (!t->paused) continue;
    // Cleared before the call because libcurl may run ReceiveBody inside it, which sets the flag
    // again if the queue is still full; clearing it afterwards would leave that transfer paused
    // for good.
    t->paused = false;
    curl_easy_pause(t->easy, CURLPAUSE_CONT);
  }
}

void HttpWorker::TakeEndedTransfers() {
  int pending = 0;
  while (CURLMsg* msg = curl_multi_info_read(_multi, &pending)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The message is no longer valid once its handle leaves the multi handle, so both values are
    // copied out first.
    const CURLcode code = msg->data.result;
    CURL* easy = msg->easy_handle;
    const auto it = std::find_if(_running.begin(), _running.end(), [easy](const auto& t) { return t->easy == easy; });
    if (it == _running.end()) continue;
    // This copy keeps the transfer alive after the erase below drops the list's reference.
    const std::shared_ptr<HttpTransfer> t = *it;
    _running.erase(it);
    t->Judge(code);
    curl_multi_remove_handle(_multi, easy);
    t->inMulti = false;
    {
      std::lock_guard lock(t->mutex);
      if (t->cancelled) continue;  // its request has let it go
    }
    if (t->bodyFilePath.empty()) {
      HandBack(t);
    } else {
      _writing.push_back(t);
    }
  }
}

void HttpWorker::FinishWrittenBodies() {
  const std::vector<std::shared_ptr<HttpTransfer>> writing = _writing;
  for (const auto& t : writing) {
    std::unique_ptr<BodyFileWriter> writer;
    {
      std::lock_guard lock(t->mutex);
      if (t->cancelled || !t->writer) {
        Erase(_writing, t.get());
        continue;
      }
      if (!t->writer->IsDrained()) continue;
      // Taking the writer under the lock settles who closes the file: a request letting go later
      // finds nullptr. Close then runs without the lock, and its error, if there is one, replaces
      // the result Judge gave.
      writer = std::move(t->writer);
    }
    Erase(_writing, t.get());
    t->JudgeBodyFile(writer->Close());
    writer.reset();
    HandBack(t);
  }
}

void HttpWorker::HandBack(std::shared_ptr<HttpTransfer> t) {
  // The worker's fields must be final before this call, since the main thread may read them as
  // soon as it takes the list.
  std::lock_guard lock(_mutex);
  _finished.push_back(std::move(t));
}

}  // namespace engine
