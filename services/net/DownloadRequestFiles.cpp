// The cache-file steps of a download: storing an accepted network response,
// reading the header file beside a local copy and judging its freshness.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "foundation/io/FileHelper.h"
#include "services/net/DownloadRequest.h"

namespace VeltoEngine {

namespace {
// One clock source serves all requests. It is built on first use, so it can be set even during
// static initialisation. While it is empty NowUtc reads the system clock, and setting an empty
// function goes back to that.
std::function<DateTime()>& NowUtcSource() {
  static std::function<DateTime()> source;
  return source;
}
DateTime NowUtc() { return NowUtcSource() ? NowUtcSource()() : DateTime::UtcNow(); }
}  // namespace

void DownloadRequest::SetNowUtcSource(std::function<DateTime()> source) { NowUtcSource() = std::move(source); }

// Clearing first keeps headers of an earlier transfer from lingering; with no transfer the set
// simply ends up empty.
void DownloadRequest::CaptureHeaders() {
  _responseHeaders.Clear();
  if (!_transfer) return;
  for (const auto& [name, value] : _transfer->responseHeaderList()) _responseHeaders.Add(name, value);
}

// Makes the folder when it is missing, then has the file replaced. isHeaderFile picks only the
// wording of the logged error; the caller gets false either way.
bool DownloadRequest::WriteCacheFile(const std::string& path, const std::string& bytes, bool isHeaderFile) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    Log("Directory [" + folder + "] did not exist, attempting to Create.");
    if (!DownloadCacheFiles::EnsureFolder(folder)) return false;
  }
  std::string error;
  if (DownloadCacheFiles::WriteFileReplacing(path, bytes, error)) return true;
  if (isHeaderFile) {
    engine::Log::Error("Failed to write header info to file! Error [" + error + "]");
  } else {
    engine::Log::Error("Failed to write download [" + requestName + "] to file! Error [" + error + "]");
  }
  return false;
}

// True also covers having nothing to store: caching is off or the data came from a local copy.
// Otherwise the body is either in memory and written from there, or already in the stream file,
// which needs just a flush and a rename. StartStreamCommit does the same work off this thread.
bool DownloadRequest::cacheDownload() {
  if (!doCacheDownload || _downloadLocation != DownloadLocation::REMOTE) return true;
  Log("Download complete. Writing download to file [" + _localFilePath + "]");
  if (_streamPath.empty()) return WriteCacheFile(_localFilePath, _transfer->text(), false);
  std::string error;
  const bool flushed = DownloadCacheFiles::FlushFile(_streamPath, error);
  return PlaceStreamFile(flushed, error);
}

bool DownloadRequest::PlaceStreamFile(bool flushed, std::string error) {
  // After a failed flush the && skips the rename, so the flush error passed in is the one logged.
  const bool stored = flushed && DownloadCacheFiles::RenameOver(_streamPath, _localFilePath, error);
  // A failed flush or rename has removed the file already.
  _streamPath.clear();
  // Body picks its file by _streamPath and then by this flag, so both must change together.
  _streamCommitted = stored;
  if (!stored) engine::Log::Error("Failed to write download [" + requestName + "] to file! Error [" + error + "]");
  return stored;
}

// Moves the flush and rename to a worker thread so that the caller does not wait for the disk;
// PollStreamCommit collects the outcome.
void DownloadRequest::StartStreamCommit() {
  Log("Download complete. Writing download to file [" + _localFilePath + "]");
  // The header file goes with the body when its folder is there; otherwise
  // it is written on the main thread afterwards, which makes the folder and
  // logs what fails.
  std::error_code ec;
  const bool headerHere = doCacheHeaderInfo && _downloadLocation == DownloadLocation::REMOTE &&
                          std::filesystem::is_directory(std::filesystem::path(_persistantHeaderInfoFilePath).parent_path(), ec);
  std::string headerText;
  if (headerHere) {
    headerText = DownloadCacheFiles::BuildHeaderFileText(_responseHeaders);
    Log("Header info save location [" + _persistantHeaderInfoFilePath + "]");
  }
  // Everything is captured by value and the request itself is not, so the worker touches no member
  // while the main thread goes on using them.
  _streamFlush = std::async(std::launch::async, [temp = _streamPath, path = _localFilePath, headerHere,
                                                 headerPath = _persistantHeaderInfoFilePath, headerText] {
    StreamCommit commit;
    // The body goes first: if it fails, the worker returns before the header file is touched, so
    // no new headers are stored for a body that was not.
    if (!DownloadCacheFiles::FlushFile(temp, commit.bodyError) ||
        !DownloadCacheFiles::RenameOver(temp, path, commit.bodyError)) {
      // PollStreamCommit takes an empty bodyError as success, so a failure that brought no text
      // needs a filler.
      if (commit.bodyError.empty()) commit.bodyError = "unknown error";
      return commit;
    }
    if (headerHere) {
      commit.headerWritten = DownloadCacheFiles::WriteFileReplacing(headerPath, headerText, commit.headerError);
      if (!commit.headerWritten && commit.headerError.empty()) commit.headerError = "unknown error";
    }
    return commit;
  });
}

void DownloadRequest::PollStreamCommit() {
  // A zero wait only asks whether the worker has finished, so repeated polling does not block.
  if (_streamFlush.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  const StreamCommit commit = _streamFlush.get();
  // A failed flush or rename has removed the file already.
  _streamPath.clear();
  _streamCommitted = commit.bodyError.empty();
  if (!_streamCommitted) {
    engine::Log::Error("Failed to write download [" + requestName + "] to file! Error [" + commit.bodyError + "]");
    EndAfterCaching(false);
    return;
  }
  if (!commit.headerError.empty()) {
    engine::Log::Error("Failed to write header info to file! Error [" + commit.headerError + "]");
    EndAfterCaching(false);
    return;
  }
  // Reaching this with headerWritten false means the worker was not given the header:
  // cacheHeaderInfo writes it now, or returns true when none is wanted.
  EndAfterCaching(commit.headerWritten || cacheHeaderInfo());
}

void DownloadRequest::StreamBodyToCacheFile() {
  // Drops the leftovers of an earlier attempt, including the text Body has kept, which would
  // otherwise be returned for the new response.
  RemoveStreamFile();
  _streamCommitted = false;
  // Bundles and images are read from memory once they arrive; other bodies
  // need not be held there at all.
  const bool streams = doCacheDownload && (_assetTypeExpected == EDownloadAssetType::NONE ||
                                           _assetTypeExpected == EDownloadAssetType::TEXT);
  if (!streams || !_transfer) return;
  // Without its folder the body stays in memory, and storing it reports why.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(_localFilePath).parent_path();
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return;
  // A non-empty _streamPath tells cacheDownload and Body that the body goes to a file. The cache
  // name itself is not touched until the rename, so an older copy stays in place until then.
  _streamPath = DownloadCacheFiles::TemporaryPathFor(_localFilePath);
  _transfer->SetBodyFile(_streamPath);
}

void DownloadRequest::RemoveStreamFile() {
  _streamedBody.reset();
  if (_streamPath.empty()) return;
  // With an error code remove does not throw, and a file that is already gone is no error.
  std::error_code ec;
  std::filesystem::remove(_streamPath, ec);
  _streamPath.clear();
}

// Returns a reference, hence the static empty string. A streamed body is read on the first call
// and kept, so that reference holds only until RemoveStreamFile drops the text.
const std::string& DownloadRequest::Body() const {
  static const std::string kEmpty;
  if (!_transfer) return kEmpty;
  if (_transfer->bodyFile().empty()) return _transfer->text();
  // The optional is filled before the file is opened, which makes this a single attempt: an
  // unreadable file yields empty text and later calls do not retry.
  if (!_streamedBody) {
    // Before the body is accepted it lies in its own file, after that in the
    // cache file; a refused body is gone.
    _streamedBody.emplace();
    const std::string& path = !_streamPath.empty() ? _streamPath : _streamCommitted ? _localFilePath : kEmpty;
    if (!path.empty()) {
      std::ifstream in(path, std::ios::binary);
      _streamedBody->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return *_streamedBody;
}

// True means written or not wanted, so false always stands for a failed write.
bool DownloadRequest::cacheHeaderInfo() {
  if (!doCacheHeaderInfo || _downloadLocation != DownloadLocation::REMOTE) return true;
  const std::string text = DownloadCacheFiles::BuildHeaderFileText(_responseHeaders);
  Log("Header info save location [" + _persistantHeaderInfoFilePath + "]");
  return WriteCacheFile(_persistantHeaderInfoFilePath, text, true);
}

// Starts reading the header file as a transfer of its own, which PollLocalHeaderInfo then follows.
// The byte count and timer are zeroed so that its progress is judged afresh.
void DownloadRequest::fetchLocalHeaderInfo() {
  _hasCheckedForLocalHeaderInfo = true;
  _lastBytes = 0;
  _timeoutTimer = 0;
  MakeUpdater();
  std::string url;
  if (_downloadLocation == DownloadLocation::LOCAL_STREAMING) {
    url = "jar:" + FileHelper::AddLocalFileUrlScheme(_streamingHeaderInfoFilePath);
  } else {
    url = FileHelper::AddLocalFileUrlScheme(_persistantHeaderInfoFilePath);
  }
  Log("Fetching local header info from [" + url + "]");
  _headerInfoTransfer = engine::WebRequest::GetLocal(url);
  // 1 << 20 is 1,048,576 bytes, which bounds how much of a local file is taken into memory.
  _headerInfoTransfer->SetMaxBodyBytes(1 << 20);
  _headerInfoTransfer->Send();
}

// Needs a transfer started by fetchLocalHeaderInfo. One that is still making progress matches no
// branch and waits for the next poll. EndLocalHeaderInfo gives up the member that the reference
// points into, so it must stay the last call in each branch.
void DownloadRequest::PollLocalHeaderInfo() {
  const engine::WebRequest& transfer = *_headerInfoTransfer;
  if (transfer.IsDone() && transfer.result() != engine::WebRequestResult::Success) {
    Log("local header file download failed. Error [" + transfer.error() + "]");
    EndLocalHeaderInfo(false);
  } else if (!transfer.IsDone() && CheckNoProgress(transfer)) {
    Log("local header file download failed. Timed out.");
    EndLocalHeaderInfo(false);
  } else if (transfer.IsDone()) {
    EndLocalHeaderInfo(true);
  }
}

void DownloadRequest::EndLocalHeaderInfo(bool read) {
  // The local pointer keeps the text alive to the end of this method, while the member is already
  // empty when success() runs.
  const std::shared_ptr<engine::WebRequest> transfer = std::move(_headerInfoTransfer);
  _headerInfoTransfer.reset();
  _timeoutTimer = 0;
  if (read) {
    const std::string& text = transfer->text();
    if (text.empty()) {
      Log("local header file download succeeded but was empty!");
    } else {
      const std::string stripped = DownloadCacheFiles::StripHeaderFileLayout(text);
      Log("Local header file downloaded. [" + stripped + "]");
      DownloadCacheFiles::AddHeaderFilePairs(stripped, _responseHeaders);
    }
  }
  DestroyUpdater();
  // Runs whether or not the headers could be read: a missing, empty or timed-out header file does
  // not fail the download.
  success();
}

// Before the download has succeeded this returns without setting either flag, so the getters hand
// back the current values and try again on the next call.
void DownloadRequest::parseDownloadTime() {
  if (_currentStatus != DownloadStatus::SUCCEEDED) return;
  const DownloadCacheFiles::Freshness freshness = DownloadCacheFiles::ComputeFreshness(_responseHeaders, NowUtc());
  _downloadTime = freshness.downloadTime;
  _hasDLDateBeenSet = true;
  // A cache-control header overrides a timeout set earlier. Without one, an earlier timeout stays;
  // if there is none, it becomes zero and doUseCacheTimeout is switched off.
  if (_responseHeaders.Contains(DownloadCacheFiles::CACHE_CONTROL_KEY)) {
    _cacheTimeout = TimeSpan::FromSeconds(static_cast<double>(freshness.cacheTimeoutSeconds));
    _hasCacheTimeoutBeenSet = true;
  } else if (!_hasCacheTimeoutBeenSet) {
    _cacheTimeout = TimeSpan{};
    doUseCacheTimeout = false;
    _hasCacheTimeoutBeenSet = true;
  }
}

DateTime DownloadRequest::_pDownloadDate() {
  if (!_hasDLDateBeenSet) parseDownloadTime();
  return _downloadTime;
}

TimeSpan DownloadRequest::_pCacheTimeout() {
  if (!_hasCacheTimeoutBeenSet) parseDownloadTime();
  return _cacheTimeout;
}

bool DownloadRequest::_pIsCacheInDate() {
  const TimeSpan timeout = _pCacheTimeout();
  // Zero or less means never fresh. Otherwise the limit is exclusive: stored at 12:00 with a
  // timeout of 3600 seconds, the copy is in date at 12:59:59 and out of date at 13:00:00.
  if (timeout._ticks <= 0) return false;
  return NowUtc() < _pDownloadDate() + timeout;
}

}  // namespace VeltoEngine
