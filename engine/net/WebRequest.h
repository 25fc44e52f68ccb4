#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class BodyFileWriter;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, Aborted };

const char* WebRequestResultName(WebRequestResult result);

// Case-insensitive ordering for header names.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderMap = std::map<std::string, std::string, HeaderNameLess>;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One HTTP(S) request on the engine's client. It runs on the main thread,
// advanced once per frame; routines can co_await it (IsDone). Only http and
// https are allowed, and TLS certificates are always verified.
class WebRequest {
 public:
  static std::shared_ptr<WebRequest> Get(std::string url);
  // A read of a local file, completed on the next frame with code 200 and no
  // headers: "file://" + an absolute path, or "jar:file://" + a path holding
  // "!/assets/", whose rest names a file in the packaged content folder.
  // A packaged name that would leave that folder is refused.
  static std::shared_ptr<WebRequest> GetLocal(std::string url);
  // A form post, application/x-www-form-urlencoded, fields in the given order.
  static std::shared_ptr<WebRequest> PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);
  // A raw-body post with the given content type.
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);

  const std::string& url() const { return _url; }
  const std::string& method() const { return _method; }
  void SetRequestHeader(const std::string& name, const std::string& value);
  // Whole-request time-out in seconds; 0 means none. A new request has the
  // default time-out, so that a server that never answers cannot keep it
  // open forever.
  void SetTimeout(double seconds) { _timeoutSeconds = seconds; }
  double timeout() const { return _timeoutSeconds; }
  static constexpr double DEFAULT_TIMEOUT_SECONDS = 60;
  // The time-out of requests made from now on (tests shorten it).
  static void SetDefaultTimeout(double seconds);
  // A file of extra certificate authorities that requests trust instead of
  // the system's (a loopback test server's own authority); empty for the
  // system's. Verification itself always stays on.
  static void SetCaFile(std::string path);

  // The largest response body taken; a longer one ends the request as a
  // ConnectionError that says so. 0 means no limit.
  void SetMaxBodyBytes(uint64_t bytes) { _maxBodyBytes = bytes; }
  uint64_t maxBodyBytes() const { return _maxBodyBytes; }
  static constexpr uint64_t DEFAULT_MAX_BODY_BYTES = uint64_t{64} << 20;
  // Abandons the transfer once it has moved fewer than `bytesPerSecond`
  // bytes a second, on average, for `seconds` on end (whole seconds, at
  // least 1), so that a server dripping its answer cannot keep it open for
  // good; each byte would otherwise count as progress. 0 bytes a second,
  // as in a new request, turns it off. Set it before Send.
  void SetLowSpeedLimit(uint64_t bytesPerSecond, int seconds);
  uint64_t lowSpeedBytesPerSecond() const { return _lowSpeedBytesPerSecond; }
  int lowSpeedSeconds() const { return _lowSpeedSeconds; }
  // Writes the response body to the file at `path` as it arrives instead of
  // keeping it (text() stays empty), on a thread of its own; the request
  // ends once the file holds the whole body. The file is made or emptied
  // when the request is sent and left for the caller, whatever the outcome.
  // Set it before Send.
  void SetBodyFile(std::string path) { _bodyFilePath = std::move(path); }
  const std::string& bodyFile() const { return _bodyFilePath; }
  // Ends the request once the response headers are in, without its body
  // (for a caller that needs only a header).
  void SetHeadersOnly(bool headersOnly) { _headersOnly = headersOnly; }

  // Starts the transfer; it advances on each frame (or HttpClient::Tick).
  void Send();
  void Abort();

  bool IsDone() const { return _result != WebRequestResult::InProgress; }
  bool isStarted() const { return _started; }
  WebRequestResult result() const { return _result; }
  long responseCode() const { return _responseCode; }
  const std::string& error() const { return _error; }
  const std::string& text() const { return _body; }
  std::vector<uint8_t> data() const { return {_body.begin(), _body.end()}; }
  uint64_t downloadedBytes() const { return _received; }
  uint64_t uploadedBytes() const { return static_cast<uint64_t>(_uploadNow); }
  bool isLocal() const { return _local; }
  // 0..1 when the length is known, else 0 until done.
  float downloadProgress() const;
  float uploadProgress() const;
  std::optional<std::string> GetResponseHeader(const std::string& name) const;
  // Looked up without case; a name sent twice keeps its first value.
  const HeaderMap& responseHeaders() const { return _responseHeaders; }
  // Every response header line of the final response, in arrival order.
  const HeaderList& responseHeaderList() const { return _responseHeaderList; }
  const HeaderMap& requestHeaders() const { return _requestHeaders; }

  // Raised once when the request ends, however it ends.
  Event<WebRequest*> completed;

  ~WebRequest();

  // Form escaping of one value (spaces as '+', other reserved bytes as %XX).
  static std::string EscapeFormValue(const std::string& text);

 private:
  friend class HttpClient;
  WebRequest();
  void Finish(WebRequestResult result, std::string error);
  static size_t ReceiveBody(char* data, size_t size, size_t count, void* user);
  // The body callback's work; it may throw, which ReceiveBody turns into a failed transfer.
  size_t TakeBody(const char* data, size_t bytes);
  static size_t ReceiveHeader(char* data, size_t size, size_t count, void* user);
  void ReadLocalFile();
  // Ends a transfer whose body the writer may still be storing.
  void EndTransfer(WebRequestResult result, std::string error);

  std::string _url;
  std::string _method = "GET";
  std::string _requestBody;
  HeaderMap _requestHeaders;
  double _timeoutSeconds = 0;
  uint64_t _maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
  uint64_t _lowSpeedBytesPerSecond = 0;
  int _lowSpeedSeconds = 0;
  bool _headersOnly = false;
  bool _stoppedAfterHeaders = false;
  bool _bodyTooLarge = false;
  // What went wrong inside a callback (they must not throw into libcurl).
  const char* _callbackError = nullptr;
  bool _paused = false;
  bool _started = false;
  bool _local = false;
  WebRequestResult _result = WebRequestResult::InProgress;
  long _responseCode = 0;
  std::string _error;
  std::string _body;
  uint64_t _received = 0;
  std::string _bodyFilePath;
  std::unique_ptr<BodyFileWriter> _bodyWriter;
  // The outcome the transfer ended with, told once the writer is done.
  WebRequestResult _endResult = WebRequestResult::InProgress;
  std::string _endError;
  HeaderMap _responseHeaders;
  HeaderList _responseHeaderList;
  double _downloadTotal = 0, _downloadNow = 0, _uploadTotal = 0, _uploadNow = 0;
  // libcurl's own account of a failure (CURL_ERROR_SIZE bytes).
  std::array<char, 256> _transferError{};
  void* _easy = nullptr;
  void* _headerList = nullptr;
};

// The engine's HTTP client: one libcurl multi handle stepped on the main
// thread. Each step takes in response data for a few milliseconds at most;
// a transfer with more waiting is paused and goes on in the next step.
class HttpClient {
 public:
  // Advances every running request; raises `completed` for those that ended.
  static void Tick();
  static size_t ActiveCount();
  // Aborts every running request without raising its completion (teardown).
  static void Reset();

 private:
  friend class WebRequest;
  static void Start(WebRequest* request);
  static void Remove(WebRequest* request);
  static void ResumePaused();
  static void FinishWrittenBodies();
};

}  // namespace engine
