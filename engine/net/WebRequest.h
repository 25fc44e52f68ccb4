#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

struct HttpTransfer;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, Aborted };

const char* WebRequestResultName(WebRequestResult result);

// Case-insensitive ordering for header names.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderMap = std::map<std::string, std::string, HeaderNameLess>;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One HTTP(S) request on the engine's client. Its transfer runs on the
// client's worker thread; what it brings in (progress, the body, the end) is
// taken over on the main thread once per frame, where `completed` is raised.
// Routines can co_await it (IsDone). Only http and https are allowed, and TLS
// certificates are always verified.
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

  // Hands the transfer to the client's worker; what it brings in is taken
  // over on each frame (or HttpClient::Tick).
  void Send();
  void Abort();

  bool IsDone() const { return _result != WebRequestResult::InProgress; }
  bool isStarted() const { return _started; }
  WebRequestResult result() const { return _result; }
  long responseCode() const { return _responseCode; }
  const std::string& error() const { return _error; }
  // The body, once the request is done.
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
  friend struct HttpTransfer;
  WebRequest();
  void Finish(WebRequestResult result, std::string error);
  void ReadLocalFile();
  // Takes over what the worker's transfer has brought in so far.
  void TakeProgress(HttpTransfer& transfer);
  // Takes over an ended transfer's response and ends the request with it.
  void TakeOutcome(HttpTransfer& transfer);

  std::string _url;
  std::string _method = "GET";
  std::string _requestBody;
  HeaderMap _requestHeaders;
  double _timeoutSeconds = 0;
  uint64_t _maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
  uint64_t _lowSpeedBytesPerSecond = 0;
  int _lowSpeedSeconds = 0;
  bool _headersOnly = false;
  bool _started = false;
  bool _local = false;
  WebRequestResult _result = WebRequestResult::InProgress;
  long _responseCode = 0;
  std::string _error;
  std::string _body;
  uint64_t _received = 0;
  std::string _bodyFilePath;
  HeaderMap _responseHeaders;
  HeaderList _responseHeaderList;
  double _downloadTotal = 0, _downloadNow = 0, _uploadTotal = 0, _uploadNow = 0;
  // The transfer on the worker while the request runs.
  std::shared_ptr<HttpTransfer> _transfer;
};

// The engine's HTTP client. Every network transfer runs on one worker thread
// of its own (libcurl's multi interface, see HttpWorker); the main thread
// hands requests over and, once per frame, takes over their progress and
// ends, raising each request's completion there. Local reads end on the
// frame after they are sent.
class HttpClient {
 public:
  // Takes over what the worker has brought in; raises `completed` for the
  // requests that ended.
  static void Tick();
  // Network requests sent and not yet ended.
  static size_t ActiveCount();
  // Whether the worker thread is running (it starts with the first network
  // request and stops at Reset).
  static bool HasWorker();
  // Teardown: stops and joins the worker, and ends every running request as
  // Aborted without raising its completion (its listeners may be gone).
  static void Reset();

 private:
  friend class WebRequest;
  static void Start(WebRequest* request);
  static void Remove(WebRequest* request);
};

}  // namespace engine
