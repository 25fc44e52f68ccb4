#include "engine/net/WebRequest.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/BodyFileWriter.h"
#include "engine/net/HttpTransfer.h"
#include "engine/net/HttpWorker.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace {
constexpr const char* LOG_TAG = "[WebRequest] ";

struct ClientState {
  std::unique_ptr<HttpWorker> worker;
  std::vector<WebRequest*> running;  // every network request handed to the worker, in sending order
  // Local reads sent since the last step; each step completes those it finds.
  std::vector<WebRequest*> localPending;
};

double sDefaultTimeout = WebRequest::DEFAULT_TIMEOUT_SECONDS;
std::string sCaFile;

ClientState& Client() {
  static ClientState state;
  return state;
}

HttpWorker& Worker() {
  ClientState& c = Client();
  if (!c.worker) {
    // Not thread-safe in libcurl: done here, on the main thread, before the
    // worker uses libcurl at all.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    c.worker = std::make_unique<HttpWorker>();
  }
  return *c.worker;
}

bool IsHttpUrl(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

// Takes the body file's writer from a transfer its request lets go; the
// worker never touches the file after that.
std::unique_ptr<BodyFileWriter> LetGo(HttpTransfer& transfer) {
  std::lock_guard lock(transfer.mutex);
  transfer.cancelled = true;
  transfer.owner = nullptr;
  return std::move(transfer.writer);
}
}  // namespace

WebRequest::WebRequest() : _timeoutSeconds(sDefaultTimeout) {}

void WebRequest::SetDefaultTimeout(double seconds) { sDefaultTimeout = seconds; }

void WebRequest::ReadLocalFile() {
  std::string path;
  if (_url.rfind("file://", 0) == 0) {
    path = _url.substr(7);
  } else if (_url.rfind("jar:file://", 0) == 0) {
    static constexpr std::string_view kAssets = "!/assets/";
    const size_t at = _url.find(kAssets);
    if (at == std::string::npos) return Finish(WebRequestResult::ConnectionError, "Not a packaged asset URL: " + _url);
    const std::filesystem::path relative = std::filesystem::path(_url.substr(at + kAssets.size())).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
      return Finish(WebRequestResult::ConnectionError, "A packaged asset name may not leave its folder: " + _url);
    path = (std::filesystem::path(Paths::ContentPath()) / relative).string();
  } else {
    return Finish(WebRequestResult::ConnectionError, "Not a local file URL: " + _url);
  }
  std::error_code ec;
  if (path.empty() || path.front() != '/' || !std::filesystem::is_regular_file(path, ec))
    return Finish(WebRequestResult::ConnectionError, "No local file at " + path);
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Finish(WebRequestResult::ConnectionError, "Cannot read local file " + path);
  if (_maxBodyBytes > 0 && size > _maxBodyBytes)
    return Finish(WebRequestResult::ConnectionError,
                  "The response body is larger than the limit of " + std::to_string(_maxBodyBytes) + " bytes");
  std::ifstream in(path, std::ios::binary);
  std::string body(static_cast<size_t>(size), '\0');
  if (!in || !in.read(body.data(), static_cast<std::streamsize>(body.size())))
    return Finish(WebRequestResult::ConnectionError, "Cannot read local file " + path);
  _body = std::move(body);
  _received = _body.size();
  _responseCode = 200;
  _downloadNow = _downloadTotal = static_cast<double>(_body.size());
  Finish(WebRequestResult::Success, "");
}

void WebRequest::SetCaFile(std::string path) { sCaFile = std::move(path); }

void WebRequest::SetLowSpeedLimit(uint64_t bytesPerSecond, int seconds) {
  _lowSpeedBytesPerSecond = bytesPerSecond;
  _lowSpeedSeconds = std::max(seconds, 1);
}

const char* WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::Aborted: return "Aborted";
  }
  return "?";
}

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->_url = std::move(url);
  return r;
}

std::shared_ptr<WebRequest> WebRequest::GetLocal(std::string url) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->_url = std::move(url);
  r->_local = true;
  return r;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url,
                                                 const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += '&';
    body += EscapeFormValue(key) + "=" + EscapeFormValue(value);
  }
  return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
  std::shared_ptr<WebRequest> r(new WebRequest());
  r->_url = std::move(url);
  r->_method = "POST";
  r->_requestBody = std::move(body);
  r->_requestHeaders["Content-Type"] = std::move(contentType);
  return r;
}

WebRequest::~WebRequest() { HttpClient::Remove(this); }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  // Header text with line breaks could inject further headers.
  if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
    Log::Error(std::string(LOG_TAG) + "SetRequestHeader: refused header '" + name + "' with a line break or colon");
    return;
  }
  _requestHeaders[name] = value;
}

float WebRequest::downloadProgress() const {
  if (IsDone()) return 1.0f;
  return _downloadTotal > 0 ? static_cast<float>(std::clamp(_downloadNow / _downloadTotal, 0.0, 1.0)) : 0.0f;
}

float WebRequest::uploadProgress() const {
  if (IsDone()) return 1.0f;
  return _uploadTotal > 0 ? static_cast<float>(std::clamp(_uploadNow / _uploadTotal, 0.0, 1.0)) : 0.0f;
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
  auto it = _responseHeaders.find(name);
  if (it == _responseHeaders.end()) return std::nullopt;
  return it->second;
}

std::string WebRequest::EscapeFormValue(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '*') {
      out += static_cast<char>(ch);
    } else if (ch == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

void WebRequest::Finish(WebRequestResult result, std::string error) {
  if (IsDone()) return;
  _result = result;
  _error = std::move(error);
  completed.RaiseOnce(this);
}

void WebRequest::Send() {
  if (_started) {
    Log::Error(std::string(LOG_TAG) + "Send: the request was already sent");
    return;
  }
  _started = true;
  // Dropping the last reference to a running request aborts it.
  HttpClient::Start(this);
}

void WebRequest::Abort() {
  if (IsDone()) return;
  HttpClient::Remove(this);
  Finish(WebRequestResult::Aborted, "Request aborted");
}

void WebRequest::TakeProgress(HttpTransfer& t) {
  _received = t.received;
  _downloadTotal = t.downloadTotal;
  _downloadNow = t.downloadNow;
  _uploadTotal = t.uploadTotal;
  _uploadNow = t.uploadNow;
}

void WebRequest::TakeOutcome(HttpTransfer& t) {
  TakeProgress(t);
  // The worker is done with these: they are moved, not copied, so that a
  // large body costs the frame nothing.
  _responseCode = t.responseCode;
  _body = std::move(t.body);
  _responseHeaders = std::move(t.responseHeaders);
  _responseHeaderList = std::move(t.responseHeaderList);
  Finish(t.result, std::move(t.error));
}

void HttpClient::Start(WebRequest* r) {
  ClientState& c = Client();
  if (r->_local) {
    c.localPending.push_back(r);
    return;
  }
  if (!IsHttpUrl(r->_url)) {
    r->Finish(WebRequestResult::ConnectionError, "Only http and https URLs are allowed");
    return;
  }
  std::unique_ptr<BodyFileWriter> writer;
  if (!r->_bodyFilePath.empty()) {
    std::string error;
    writer = BodyFileWriter::Open(r->_bodyFilePath, error);
    if (!writer) {
      r->Finish(WebRequestResult::ConnectionError, "Cannot open the body file " + r->_bodyFilePath + ": " + error);
      return;
    }
  }
  std::shared_ptr<HttpTransfer> transfer = HttpTransfer::Create(*r, sCaFile, std::move(writer));
  if (!transfer) {
    r->Finish(WebRequestResult::ConnectionError, "Could not create the transfer");
    return;
  }
  transfer->owner = r;
  r->_transfer = transfer;
  c.running.push_back(r);
  Worker().Add(std::move(transfer));
}

void HttpClient::Remove(WebRequest* r) {
  ClientState& c = Client();
  std::erase(c.localPending, r);
  if (!r->_transfer) return;
  std::shared_ptr<HttpTransfer> transfer = std::move(r->_transfer);
  std::erase(c.running, r);
  // Stops the body file's writer here, so that nothing is written to the
  // file once the request has ended.
  std::unique_ptr<BodyFileWriter> writer = LetGo(*transfer);
  if (c.worker) c.worker->Cancel(std::move(transfer));
  writer.reset();
}

void HttpClient::Tick() {
  ClientState& c = Client();
  // Local reads sent before this step end now; a completion handler may
  // send further ones, which end in the next step.
  // A handler may also destroy or abort another waiting read, which then
  // leaves the pending list.
  const std::vector<WebRequest*> ready = c.localPending;
  for (WebRequest* r : ready) {
    const auto it = std::find(c.localPending.begin(), c.localPending.end(), r);
    if (it == c.localPending.end()) continue;
    c.localPending.erase(it);
    r->ReadLocalFile();
  }
  if (!c.worker) return;
  // Taken before the progress, so that a request that ends in this step
  // has all of its progress told first.
  const std::vector<std::shared_ptr<HttpTransfer>> finished = c.worker->TakeFinished();
  for (WebRequest* r : c.running) r->TakeProgress(*r->_transfer);
  // A completion may destroy or abort another request, whose transfer then
  // has no owner any more.
  for (const std::shared_ptr<HttpTransfer>& transfer : finished) {
    WebRequest* r = transfer->owner;
    if (!r) continue;
    transfer->owner = nullptr;
    r->_transfer.reset();
    std::erase(c.running, r);
    r->TakeOutcome(*transfer);
  }
}

size_t HttpClient::ActiveCount() { return Client().running.size(); }

bool HttpClient::HasWorker() { return Client().worker != nullptr; }

void HttpClient::Reset() {
  ClientState& c = Client();
  // Teardown: the worker stops and is joined first, so that nothing runs
  // on a transfer any more; then every running request ends as Aborted,
  // its completion never raised, neither now (its listeners may be gone)
  // nor in a later frame.
  c.worker.reset();
  const std::vector<WebRequest*> ending = c.running;
  c.running.clear();
  for (WebRequest* r : ending) {
    std::shared_ptr<HttpTransfer> transfer = std::move(r->_transfer);
    LetGo(*transfer).reset();
    r->completed.Clear();
    r->Finish(WebRequestResult::Aborted, "Request aborted");
  }
  const std::vector<WebRequest*> local = c.localPending;
  c.localPending.clear();
  for (WebRequest* r : local) {
    r->completed.Clear();
    r->Finish(WebRequestResult::Aborted, "Request aborted");
  }
}

ENGINE_STATIC_RESET("engine.HttpClient", [] { HttpClient::Reset(); });
ENGINE_STATIC_RESET("engine.WebRequest.defaults", [] {
  sDefaultTimeout = WebRequest::DEFAULT_TIMEOUT_SECONDS;
  sCaFile.clear();
});

}  // namespace engine
