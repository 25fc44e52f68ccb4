#include "engine/net/WebRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/BodyFileWriter.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace {
constexpr const char* LOG_TAG = "[WebRequest] ";

struct ClientState {
  CURLM* multi = nullptr;
  std::vector<WebRequest*> running;  // every request with a transfer in the multi handle
};

// Response data is taken in for this long per step; the rest waits.
constexpr auto STEP_BUDGET = std::chrono::milliseconds(3);
std::chrono::steady_clock::time_point sStepDeadline;
// Transfers paused because a step's time was used up.
std::vector<WebRequest*> sPaused;

double sDefaultTimeout = WebRequest::DEFAULT_TIMEOUT_SECONDS;
std::string sCaFile;
// Transfers that have ended while their body file is still being written.
std::vector<WebRequest*> sWritingBodies;
// Local reads sent since the last step; each step completes those it finds.
std::vector<WebRequest*> sLocalPending;

constexpr long RECEIVE_BUFFER_BYTES = 256L * 1024;
static_assert(CURL_ERROR_SIZE <= 256, "the transfer's error buffer is too small");

// A callback that fails this way ends its transfer; nothing is thrown into libcurl.
constexpr const char* OUT_OF_MEMORY = "Out of memory while taking in the response";

void StartStep() { sStepDeadline = std::chrono::steady_clock::now() + STEP_BUDGET; }
bool StepTimeUsedUp() { return std::chrono::steady_clock::now() >= sStepDeadline; }

ClientState& Client() {
  static ClientState state;
  return state;
}

CURLM* Multi() {
  ClientState& c = Client();
  if (!c.multi) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    c.multi = curl_multi_init();
  }
  return c.multi;
}

std::string Trim(std::string s) {
  auto notSpace = [](unsigned char ch) { return !std::isspace(ch); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

bool IsHttpsUrl(const std::string& url) { return strncasecmp(url.c_str(), "https://", 8) == 0; }

bool IsHttpUrl(const std::string& url) { return strncasecmp(url.c_str(), "http://", 7) == 0 || IsHttpsUrl(url); }
}  // namespace

WebRequest::WebRequest() : _timeoutSeconds(sDefaultTimeout) {}

void WebRequest::SetDefaultTimeout(double seconds) { sDefaultTimeout = seconds; }

size_t WebRequest::ReceiveHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<WebRequest*>(user);
  try {
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      // A redirect or 100-continue starts a new header block.
      r->_responseHeaders.clear();
      r->_responseHeaderList.clear();
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
      std::string name = Trim(line.substr(0, colon));
      std::string value = Trim(line.substr(colon + 1));
      r->_responseHeaders.emplace(name, value);
      r->_responseHeaderList.emplace_back(std::move(name), std::move(value));
    }
  } catch (...) {
    r->_callbackError = OUT_OF_MEMORY;
    return 0;
  }
  return size * count;
}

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

size_t WebRequest::ReceiveBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<WebRequest*>(user);
  try {
    return r->TakeBody(data, size * count);
  } catch (...) {
    r->_callbackError = OUT_OF_MEMORY;
    return 0;
  }
}

size_t WebRequest::TakeBody(const char* data, size_t bytes) {
  if (bytes == 0) return 0;
  // Returning less than was given ends the transfer (the result is sorted out when it ends).
  if (_headersOnly) {
    _stoppedAfterHeaders = true;
    return 0;
  }
  if (_maxBodyBytes > 0 && (bytes > _maxBodyBytes || _received > _maxBodyBytes - bytes)) {
    _bodyTooLarge = true;
    return 0;
  }
  if (StepTimeUsedUp()) {
    // libcurl keeps this data and hands it over again when resumed.
    if (!_paused) sPaused.push_back(this);
    _paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (_bodyWriter) {
    // A failed write ends the transfer; the failure is told when it ends.
    if (!_bodyWriter->Error().empty()) return 0;
    if (!_bodyWriter->Push(data, bytes)) {
      // The disk is behind: the data waits in libcurl until the next step.
      if (!_paused) sPaused.push_back(this);
      _paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    _received += bytes;
    return bytes;
  }
  if (_body.empty()) {
    // Room for an announced length at once: growing a large body step by
    // step would copy it over and over, each copy in one frame. Without a
    // limit only a length up to the default limit is taken at its word: a
    // server may announce more than memory holds and send nothing.
    const uint64_t believed = _maxBodyBytes > 0 ? _maxBodyBytes : DEFAULT_MAX_BODY_BYTES;
    curl_off_t length = -1;
    if (_easy && curl_easy_getinfo(static_cast<CURL*>(_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length > 0 && static_cast<uint64_t>(length) <= believed) {
      try {
        _body.reserve(static_cast<size_t>(length));
      } catch (const std::exception&) {
        // The body then grows as it arrives, as far as memory lasts.
      }
    }
  }
  _body.append(data, bytes);
  _received += bytes;
  return bytes;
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

WebRequest::~WebRequest() {
  HttpClient::Remove(this);
  _bodyWriter.reset();
}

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
  _bodyWriter.reset();
  Finish(WebRequestResult::Aborted, "Request aborted");
}

void HttpClient::Start(WebRequest* r) {
  if (r->_local) {
    sLocalPending.push_back(r);
    return;
  }
  if (!IsHttpUrl(r->_url)) {
    r->Finish(WebRequestResult::ConnectionError, "Only http and https URLs are allowed");
    return;
  }
  if (!r->_bodyFilePath.empty()) {
    std::string error;
    r->_bodyWriter = BodyFileWriter::Open(r->_bodyFilePath, error);
    if (!r->_bodyWriter) {
      r->Finish(WebRequestResult::ConnectionError, "Cannot open the body file " + r->_bodyFilePath + ": " + error);
      return;
    }
  }
  CURL* easy = curl_easy_init();
  if (!easy) {
    r->_bodyWriter.reset();
    r->Finish(WebRequestResult::ConnectionError, "Could not create the transfer");
    return;
  }
  curl_easy_setopt(easy, CURLOPT_URL, r->_url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A request made over https never follows a redirect to plain http: its
  // body, form fields and headers would be sent again in the clear.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(r->_url) ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!sCaFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, sCaFile.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Larger reads mean fewer calls per megabyte for a fast body.
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::ReceiveBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, r);
  // A body announced as too long fails before it is downloaded.
  if (r->_maxBodyBytes > 0 && !r->_headersOnly)
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->_maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::ReceiveHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, r);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, r);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, r);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                   +[](void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) -> int {
                     auto* req = static_cast<WebRequest*>(user);
                     req->_downloadTotal = static_cast<double>(dlTotal);
                     req->_downloadNow = static_cast<double>(dlNow);
                     req->_uploadTotal = static_cast<double>(ulTotal);
                     req->_uploadNow = static_cast<double>(ulNow);
                     return 0;
                   });
  if (r->_lowSpeedBytesPerSecond > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::min<uint64_t>(r->_lowSpeedBytesPerSecond, LONG_MAX)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r->_lowSpeedSeconds));
  }
  r->_transferError[0] = '\0';
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->_transferError.data());
  if (r->_timeoutSeconds > 0 && std::isfinite(r->_timeoutSeconds))
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(r->_timeoutSeconds, 1e6) * 1000.0));
  if (r->_method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->_requestBody.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->_requestBody.size()));
  }
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : r->_requestHeaders) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  if (r->_method == "POST") headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  r->_easy = easy;
  r->_headerList = headers;
  curl_multi_add_handle(Multi(), easy);
  Client().running.push_back(r);
}

void HttpClient::Remove(WebRequest* r) {
  std::erase(sLocalPending, r);
  std::erase(sWritingBodies, r);
  if (!r->_easy) return;
  auto* easy = static_cast<CURL*>(r->_easy);
  if (r->_paused) {
    sPaused.erase(std::remove(sPaused.begin(), sPaused.end(), r), sPaused.end());
    r->_paused = false;
  }
  curl_multi_remove_handle(Multi(), easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(static_cast<curl_slist*>(r->_headerList));
  r->_easy = nullptr;
  r->_headerList = nullptr;
  std::erase(Client().running, r);
}

void HttpClient::ResumePaused() {
  std::vector<WebRequest*> paused;
  paused.swap(sPaused);
  for (WebRequest* r : paused) {
    r->_paused = false;
    // Hands the kept data over at once; it may pause again.
    if (r->_easy) curl_easy_pause(static_cast<CURL*>(r->_easy), CURLPAUSE_CONT);
  }
}

void HttpClient::Tick() {
  ClientState& c = Client();
  // Local reads sent before this step end now; a completion handler may
  // send further ones, which end in the next step.
  // A handler may also destroy or abort another waiting read, which then
  // leaves the pending list.
  const std::vector<WebRequest*> ready = sLocalPending;
  for (WebRequest* r : ready) {
    const auto it = std::find(sLocalPending.begin(), sLocalPending.end(), r);
    if (it == sLocalPending.end()) continue;
    sLocalPending.erase(it);
    r->ReadLocalFile();
  }
  if (!c.multi) return;
  StartStep();
  ResumePaused();
  int running = 0;
  curl_multi_perform(c.multi, &running);
  int pending = 0;
  while (CURLMsg* msg = curl_multi_info_read(c.multi, &pending)) {
    if (msg->msg != CURLMSG_DONE) continue;
    WebRequest* r = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
    if (!r) continue;
    const CURLcode code = msg->data.result;
    long status = 0;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
    r->_responseCode = status;
    HttpClient::Remove(r);
    const bool stoppedAfterHeaders = r->_stoppedAfterHeaders && code == CURLE_WRITE_ERROR;
    if (r->_callbackError) {
      r->EndTransfer(WebRequestResult::ConnectionError, r->_callbackError);
    } else if (r->_bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r->EndTransfer(WebRequestResult::ConnectionError,
                "The response body is larger than the limit of " + std::to_string(r->_maxBodyBytes) + " bytes");
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
      // The URL's own scheme was checked at the start: only a redirect gets here.
      r->EndTransfer(WebRequestResult::ConnectionError,
                     IsHttpsUrl(r->_url) ? "A redirect that leaves https was refused"
                                         : "A redirect to a scheme other than http or https was refused");
    } else if (code == CURLE_OPERATION_TIMEDOUT && r->_transferError[0] != '\0') {
      // Says which limit ended it: the whole time, or too slow a transfer.
      r->EndTransfer(WebRequestResult::ConnectionError,
                     std::string(curl_easy_strerror(code)) + ": " + r->_transferError.data());
    } else if (code != CURLE_OK && !stoppedAfterHeaders) {
      r->EndTransfer(WebRequestResult::ConnectionError, curl_easy_strerror(code));
    } else if (status >= 400) {
      r->EndTransfer(WebRequestResult::ProtocolError, "HTTP/1.1 " + std::to_string(status));
    } else {
      r->EndTransfer(WebRequestResult::Success, "");
    }
  }
  FinishWrittenBodies();
}

void WebRequest::EndTransfer(WebRequestResult result, std::string error) {
  if (!_bodyWriter) {
    Finish(result, std::move(error));
    return;
  }
  _endResult = result;
  _endError = std::move(error);
  sWritingBodies.push_back(this);
}

void HttpClient::FinishWrittenBodies() {
  // A completion may destroy or abort another request, which then leaves the list.
  const std::vector<WebRequest*> writing = sWritingBodies;
  for (WebRequest* r : writing) {
    const auto it = std::find(sWritingBodies.begin(), sWritingBodies.end(), r);
    if (it == sWritingBodies.end() || !r->_bodyWriter->IsDrained()) continue;
    sWritingBodies.erase(it);
    const std::string error = r->_bodyWriter->Close();
    r->_bodyWriter.reset();
    if (!error.empty()) {
      r->Finish(WebRequestResult::ConnectionError, "Cannot write the body file " + r->_bodyFilePath + ": " + error);
    } else {
      r->Finish(r->_endResult, std::move(r->_endError));
    }
  }
}

size_t HttpClient::ActiveCount() {
  ClientState& c = Client();
  if (!c.multi) return 0;
  StartStep();
  int running = 0;
  curl_multi_perform(c.multi, &running);
  return static_cast<size_t>(running);
}

void HttpClient::Reset() {
  ClientState& c = Client();
  // Teardown: every running transfer stops now, and its completion is never
  // raised, neither now (its listeners may be gone) nor in a later frame.
  std::vector<WebRequest*> ending = c.running;
  ending.insert(ending.end(), sWritingBodies.begin(), sWritingBodies.end());
  for (WebRequest* r : ending) {
    Remove(r);
    r->_bodyWriter.reset();
    r->completed.Clear();
    r->Finish(WebRequestResult::Aborted, "Request aborted");
  }
  const std::vector<WebRequest*> local = sLocalPending;
  sLocalPending.clear();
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
