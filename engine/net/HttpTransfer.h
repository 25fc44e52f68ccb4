#pragma once

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/net/BodyFileWriter.h"
#include "engine/net/WebRequest.h"

namespace engine {

// One network transfer as the client's worker thread runs it, apart from the
// WebRequest it serves so that the request may be aborted or destroyed while
// the worker still holds it.
//
// Who may touch what:
// - the set-up fields are written on the main thread before the hand-over
//   and only read afterwards;
// - the shared fields are read and written by both threads: the progress
//   figures are atomic, so that a frame taking them over never waits on the
//   worker; the writer is guarded by `mutex`, and `cancelled` is set under it;
// - the worker's fields belong to the worker until it hands the transfer
//   back as finished (through the worker's own lock), and to the main thread
//   from then on;
// - `owner` is the main thread's alone.
struct HttpTransfer {
  // Builds the libcurl handle for the request's settings; nullptr when
  // libcurl cannot make one. `writer` is the body file's, or nullptr.
  static std::shared_ptr<HttpTransfer> Create(const WebRequest& request, const std::string& caFile,
                                              std::unique_ptr<BodyFileWriter> writer);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // The outcome of a transfer libcurl has ended with `code`, told in the
  // worker's fields (the body file's own outcome comes on top of it).
  void Judge(CURLcode code);
  // Ends the transfer with the body file's outcome; a failed close or write
  // replaces a success.
  void JudgeBodyFile(const std::string& writeError);

  // Set-up.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string url;
  std::string requestBody;  // libcurl reads the post body from here
  std::string bodyFilePath;
  uint64_t maxBodyBytes = 0;
  bool headersOnly = false;

  // Shared with the main thread.
  std::mutex mutex;
  std::atomic<bool> cancelled{false};
  std::atomic<uint64_t> received{0};
  std::atomic<double> downloadTotal{0}, downloadNow{0}, uploadTotal{0}, uploadNow{0};
  std::unique_ptr<BodyFileWriter> writer;

  // The worker's until finished.
  bool inMulti = false;
  bool paused = false;
  bool stoppedAfterHeaders = false;
  bool bodyTooLarge = false;
  const char* callbackError = nullptr;  // what went wrong inside a callback
  std::string body;
  HeaderMap responseHeaders;
  HeaderList responseHeaderList;
  long responseCode = 0;
  WebRequestResult result = WebRequestResult::InProgress;
  std::string error;
  std::array<char, CURL_ERROR_SIZE> transferError{};  // libcurl's own account of a failure

  // The main thread's: the request this transfer serves, or nullptr once
  // that request has let it go.
  WebRequest* owner = nullptr;

 private:
  HttpTransfer() = default;
  static size_t ReceiveBody(char* data, size_t size, size_t count, void* user);
  static size_t ReceiveHeader(char* data, size_t size, size_t count, void* user);
  static int ReceiveProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
  size_t TakeBody(const char* data, size_t bytes);
  void TakeHeader(const char* data, size_t bytes);
  uint64_t _takenBytes = 0;  // the worker's count, checked against the limit
};

}  // namespace engine
