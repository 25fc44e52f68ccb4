#include "engine/net/HttpTransfer.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "engine/text/AsciiText.h"

namespace engine {

namespace {
constexpr long RECEIVE_BUFFER_BYTES = 256L * 1024;

// A callback that fails this way ends its transfer; nothing is thrown into libcurl.
constexpr const char* OUT_OF_MEMORY = "Out of memory while taking in the response";

bool IsHttps(const std::string& url) { return strncasecmp(url.c_str(), "https://", 8) == 0; }
}  // namespace

std::shared_ptr<HttpTransfer> HttpTransfer::Create(const WebRequest& r, const std::string& caFile,
                                                   std::unique_ptr<BodyFileWriter> writer) {
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  std::shared_ptr<HttpTransfer> t(new HttpTransfer());
  t->easy = easy;
  t->url = r.url();
  t->requestBody = r._requestBody;
  t->bodyFilePath = r.bodyFile();
  t->maxBodyBytes = r.maxBodyBytes();
  t->headersOnly = r._headersOnly;
  t->writer = std::move(writer);
  HttpTransfer* self = t.get();

  curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A request made over https never follows a redirect to plain http: its
  // body, form fields and headers would be sent again in the clear.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(t->url) ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Larger reads mean fewer calls per megabyte for a fast body.
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER_BYTES);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::ReceiveBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
  // A body announced as too long fails before it is downloaded.
  if (t->maxBodyBytes > 0 && !t->headersOnly)
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::ReceiveHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, self);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::ReceiveProgress);
  if (r.lowSpeedBytesPerSecond() > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::min<uint64_t>(r.lowSpeedBytesPerSecond(), LONG_MAX)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.lowSpeedSeconds()));
  }
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->transferError.data());
  if (r.timeout() > 0 && std::isfinite(r.timeout()))
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(r.timeout(), 1e6) * 1000.0));
  if (r.method() == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->requestBody.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->requestBody.size()));
  }
  for (const auto& [name, value] : r.requestHeaders())
    t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
  if (r.method() == "POST") t->headerList = curl_slist_append(t->headerList, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
  return t;
}

HttpTransfer::~HttpTransfer() {
  // The worker takes the handle out of its multi handle before letting go.
  if (easy) curl_easy_cleanup(easy);
  curl_slist_free_all(headerList);
}

int HttpTransfer::ReceiveProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                  curl_off_t ulNow) {
  auto* t = static_cast<HttpTransfer*>(user);
  t->downloadTotal = static_cast<double>(dlTotal);
  t->downloadNow = static_cast<double>(dlNow);
  t->uploadTotal = static_cast<double>(ulTotal);
  t->uploadNow = static_cast<double>(ulNow);
  // An aborted request's transfer ends at the next chance.
  return t->cancelled ? 1 : 0;
}

size_t HttpTransfer::ReceiveHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  try {
    t->TakeHeader(data, size * count);
  } catch (...) {
    t->callbackError = OUT_OF_MEMORY;
    return 0;
  }
  return size * count;
}

void HttpTransfer::TakeHeader(const char* data, size_t bytes) {
  const std::string line(data, bytes);
  if (line.rfind("HTTP/", 0) == 0) {
    // A redirect or 100-continue starts a new header block.
    responseHeaders.clear();
    responseHeaderList.clear();
  } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
    std::string name(text::Trim(std::string_view(line).substr(0, colon)));
    std::string value(text::Trim(std::string_view(line).substr(colon + 1)));
    responseHeaders.emplace(name, value);
    responseHeaderList.emplace_back(std::move(name), std::move(value));
  }
}

size_t HttpTransfer::ReceiveBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  try {
    return t->TakeBody(data, size * count);
  } catch (...) {
    t->callbackError = OUT_OF_MEMORY;
    return 0;
  }
}

size_t HttpTransfer::TakeBody(const char* data, size_t bytes) {
  if (bytes == 0) return 0;
  // Returning less than was given ends the transfer (the result is sorted out when it ends).
  if (headersOnly) {
    stoppedAfterHeaders = true;
    return 0;
  }
  if (maxBodyBytes > 0 && (bytes > maxBodyBytes || _takenBytes > maxBodyBytes - bytes)) {
    bodyTooLarge = true;
    return 0;
  }
  if (bodyFilePath.empty()) {
    if (body.empty()) {
      // Room for an announced length at once, so that a large body is not
      // copied over and over as it grows. Without a limit only a length up
      // to the default limit is taken at its word: a server may announce
      // more than memory holds and send nothing.
      const uint64_t believed = maxBodyBytes > 0 ? maxBodyBytes : WebRequest::DEFAULT_MAX_BODY_BYTES;
      curl_off_t length = -1;
      if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
          static_cast<uint64_t>(length) <= believed) {
        try {
          body.reserve(static_cast<size_t>(length));
        } catch (const std::exception&) {
          // The body then grows as it arrives, as far as memory lasts.
        }
      }
    }
    body.append(data, bytes);
  }
  std::lock_guard lock(mutex);
  if (cancelled) return 0;
  if (!bodyFilePath.empty()) {
    // A failed write ends the transfer; the failure is told when it ends.
    // The writer is gone only once the request has let the transfer go.
    if (!writer || !writer->Error().empty()) return 0;
    if (!writer->Push(data, bytes)) {
      // The disk is behind: libcurl keeps the data and hands it over again
      // once the worker resumes the transfer.
      paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
  }
  _takenBytes += bytes;
  received += bytes;
  return bytes;
}

void HttpTransfer::Judge(CURLcode code) {
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode);
  const bool endedAfterHeaders = stoppedAfterHeaders && code == CURLE_WRITE_ERROR;
  if (callbackError) {
    result = WebRequestResult::ConnectionError;
    error = callbackError;
  } else if (bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result = WebRequestResult::ConnectionError;
    error = "The response body is larger than the limit of " + std::to_string(maxBodyBytes) + " bytes";
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    // The URL's own scheme was checked at the start: only a redirect gets here.
    result = WebRequestResult::ConnectionError;
    error = IsHttps(url) ? "A redirect that leaves https was refused"
                         : "A redirect to a scheme other than http or https was refused";
  } else if (code == CURLE_OPERATION_TIMEDOUT && transferError[0] != '\0') {
    // Says which limit ended it: the whole time, or too slow a transfer.
    result = WebRequestResult::ConnectionError;
    error = std::string(curl_easy_strerror(code)) + ": " + transferError.data();
  } else if (code != CURLE_OK && !endedAfterHeaders) {
    result = WebRequestResult::ConnectionError;
    error = curl_easy_strerror(code);
  } else if (responseCode >= 400) {
    result = WebRequestResult::ProtocolError;
    error = "HTTP/1.1 " + std::to_string(responseCode);
  } else {
    result = WebRequestResult::Success;
    error.clear();
  }
}

void HttpTransfer::JudgeBodyFile(const std::string& writeError) {
  if (writeError.empty()) return;
  result = WebRequestResult::ConnectionError;
  error = "Cannot write the body file " + bodyFilePath + ": " + writeError;
}

}  // namespace engine
