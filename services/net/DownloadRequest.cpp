/*
 * Runs one download as a state machine driven from the frame loop. download() chooses a source and
 * starts a transfer; the updater object then calls UpdateStep, and PollTransfer checks the result,
 * has the cache files written and hands over to EndAfterCaching. From there post-processing leads
 * to success(), which judges a stored copy's age and may start another pass, while failed
 * transfers go through RetryStep to fail(). The URL and paths must be set before download(). The
 * retry counter, the pass flags and the current location carry the state between these steps.
 */
#include "services/net/DownloadRequest.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "engine/content/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture.h"
#include "foundation/frame/UpdateForwarder.h"
#include "foundation/io/FileHelper.h"

namespace VeltoEngine {

namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

const char* DownloadStatusName(DownloadRequest::DownloadStatus status) {
  switch (status) {
    case DownloadRequest::DownloadStatus::NOT_DOWNLOADING: return "NOT_DOWNLOADING";
    case DownloadRequest::DownloadStatus::DOWNLOADING: return "DOWNLOADING";
    case DownloadRequest::DownloadStatus::FAILED: return "FAILED";
    case DownloadRequest::DownloadStatus::SUCCEEDED: return "SUCCEEDED";
    case DownloadRequest::DownloadStatus::ERROR: return "ERROR";
  }
  return "?";
}

const char* DownloadLocationName(DownloadRequest::DownloadLocation location) {
  switch (location) {
    case DownloadRequest::DownloadLocation::REMOTE: return "REMOTE";
    case DownloadRequest::DownloadLocation::LOCAL_PERSISTANT: return "LOCAL_PERSISTANT";
    case DownloadRequest::DownloadLocation::LOCAL_STREAMING: return "LOCAL_STREAMING";
  }
  return "?";
}

DownloadRequest::DownloadRequest()
    : maxBodyBytes(engine::WebRequest::DEFAULT_MAX_BODY_BYTES),
      _dataPath(WithSlash(engine::Paths::PersistentDataPath())),
      _streamingPath(engine::Paths::ContentPath() + STREAMING_ASSETS_MARKER) {}

DownloadRequest::~DownloadRequest() {
  // The updater goes first because its function holds a plain `this`; the transfer is stopped
  // before the file it may be writing is removed.
  DestroyUpdater();
  ReleaseResponseTexture();
  if (_transfer) _transfer->Abort();
  // A flush still running finishes first; its file is then removed unused.
  if (_streamFlush.valid()) _streamFlush.wait();
  RemoveStreamFile();
}

DownloadRequest_LocalOnly::DownloadRequest_LocalOnly() {
  doRemoteDownload = false;
  doCacheDownload = false;
  doCacheHeaderInfo = false;
}

// With the disk flags off, download() skips its file name check, so a URL that gives an unusable
// name can still be fetched.
DownloadRequest_RemoteOnly::DownloadRequest_RemoteOnly() {
  doLocalDownload = false;
  doLocalHeaderInfo = false;
  doCacheDownload = false;
  doCacheHeaderInfo = false;
}

DownloadRequest_RemoteWCaching::DownloadRequest_RemoteWCaching() {
  doLocalDownload = false;
  doLocalHeaderInfo = false;
}

// `onResult` learns that the request ended but not how. The events hold wrapping lambdas, so the
// action itself is not there to be found again for removal.
void DownloadRequest::AddOnResult(DOnResult onResult) {
  onSuccessCallBack.Add([onResult](DownloadRequest&) { onResult(); });
  onFailCallback.Add([onResult](DownloadRequest&) { onResult(); });
}

void DownloadRequest::RemoveOnResult(const DOnResult&) {
  throw std::logic_error("DownloadRequest: removing a result action is not implemented");
}

void DownloadRequest::requestUrl(const std::string& url) {
  // Compared with the raw URL, since _requestURL may have been rewritten. Setting the same URL
  // again does nothing, so _pOnParseUrl has to be in place before the first call to take part.
  if (url == _rawURL) return;
  _rawURL = url;
  DeriveNamesAndPaths();
}

void DownloadRequest::dataPath(const std::string& path) {
  const std::string withSlash = WithSlash(path);
  if (withSlash == _dataPath) return;
  _dataPath = withSlash;
  DeriveNamesAndPaths();
}

void DownloadRequest::DeriveNamesAndPaths() {
  _requestURL = _rawURL;
  if (_pOnParseUrl) _pOnParseUrl(_requestURL);
  const std::string engineBundle = ENGINE_ASSET_BUNDLE_FILETYPE;
  for (size_t at = _requestURL.find(engineBundle); at != std::string::npos;
       at = _requestURL.find(engineBundle, at + std::char_traits<char>::length(ASSET_BUNDLE_MOBILE_FILETYPE)))
    _requestURL.replace(at, engineBundle.size(), ASSET_BUNDLE_MOBILE_FILETYPE);
  _fileName = DownloadCacheFiles::FileNameFromUrl(_requestURL);
  _localFilePath = _localCopyPath.empty() ? _dataPath + _fileName : _localCopyPath;
  _streamingFilePath = _streamingPath + _fileName;
  _persistantHeaderInfoFilePath = DownloadCacheFiles::HeaderInfoPath(_localFilePath);
  _streamingHeaderInfoFilePath = DownloadCacheFiles::HeaderInfoPath(_streamingFilePath);
}

// The check concerns names derived from a URL; a path given through SetLocalCopyPath passes as it
// is. Without a URL the name is empty and is refused.
bool DownloadRequest::IsNameSafe() const {
  return !_localCopyPath.empty() || DownloadCacheFiles::IsSafeFileName(_fileName);
}

void DownloadRequest::SetLocalCopyPath(const std::string& path) {
  _localCopyPath = path;
  DeriveNamesAndPaths();
}

void DownloadRequest::SetAssetType(EDownloadAssetType type) {
  static const char* kNames[] = {"NONE", "TEXT", "TEXTURE", "ASSET_BUNDLE"};
  engine::Log::Info(std::string("[DownloadRequest] Asset type expected: ") + kNames[static_cast<int>(type)]);
  _assetTypeExpected = type;
}

// Maps the marker form to a real path: with the content path "/app", "/app!/assets/name" becomes
// "/app/name". Without the marker the result is empty, which IsFile takes as no file.
std::string DownloadRequest::PackagedFileFor(const std::string& streamingPath) {
  const size_t at = streamingPath.find(STREAMING_ASSETS_MARKER);
  if (at == std::string::npos) return {};
  return WithSlash(engine::Paths::ContentPath()) +
         streamingPath.substr(at + std::char_traits<char>::length(STREAMING_ASSETS_MARKER));
}

bool DownloadRequest::hasLocalFile() const { return IsNameSafe() && IsFile(_localFilePath); }
bool DownloadRequest::hasLocalHeaderFile() const { return IsNameSafe() && IsFile(_persistantHeaderInfoFilePath); }
bool DownloadRequest::hasLocalStreamingFile() const {
  return IsNameSafe() && IsFile(PackagedFileFor(_streamingFilePath));
}
bool DownloadRequest::hasLocalStreamingHeaderFile() const {
  return IsNameSafe() && IsFile(PackagedFileFor(_streamingHeaderInfoFilePath));
}

void DownloadRequest::Log(const std::string& message, const engine::Object*) const {
  if (doDebug || doVerboseDebug) engine::Log::Info("DownloadRequest: " + message);
}

// An override may finish later, but it must call onPreProcessComplete(), or the transfer never
// starts. The same holds for postProcessResponse() and onPostProcessComplete(), which leads on to
// success().
void DownloadRequest::preProcessRequest() { onPreProcessComplete(); }

void DownloadRequest::postProcessResponse() { onPostProcessComplete(); }

void DownloadRequest::onPreProcessComplete() {
  _hasPreprocessed = true;
  download();
}

// Sources are tried in order: the file in the data folder, the packaged copy, the network. The
// packaged copy is started without a check that it exists; when it fails, fail() sets
// hasTriedStreamingAssets and calls this again, which then goes on to the network branch. With
// doLocalDownload off, that branch is taken at once.
void DownloadRequest::download() {
  if (!_hasPreprocessed) {
    preProcessRequest();
    return;
  }
  // Each pass gets a fresh number of attempts. Retry() must therefore not come through here, or
  // the count would never run out.
  numAttempts = 0;
  Log("Starting download...");
  if (!IsNameSafe() && (doLocalDownload || doCacheDownload || doCacheHeaderInfo)) {
    // A name no file may have: nothing is read from or written to disk.
    engine::Log::Error("[DownloadRequest] The cache file name for [" + requestName + "] is not a safe file name");
    _hasEncounteredFatalError = true;
    _currentStatus = DownloadStatus::ERROR;
    fail();
    return;
  }
  if (hasLocalFile() && doLocalDownload) {
    Log("Downloading local file.");
    StartLocalTransfer();
  } else if (hasTriedStreamingAssets || !doLocalDownload) {
    if (!doRemoteDownload) {
      if (_downloadLocation == DownloadLocation::REMOTE) _downloadLocation = DownloadLocation::LOCAL_PERSISTANT;
      Log("Unable to download local file.");
      fail();
      return;
    }
    if (doLocalDownload) {
      Log("File locations [" + _localFilePath + "] and [" + _streamingFilePath +
          "] were checked for existing asset and none were found.");
      Log("No local copy of asset [" + requestName + "] exists. Starting download from [" + _requestURL + "]");
    } else {
      Log("Forcing new download from [" + _requestURL + "]");
    }
    StartRemoteTransfer();
  } else {
    Log("Downloading local file from streaming assets");
    StartLocalTransfer();
  }
}

void DownloadRequest::StartLocalTransfer() {
  RemoveStreamFile();
  ReleaseResponseTexture();
  _currentStatus = DownloadStatus::DOWNLOADING;
  _lastBytes = 0;
  _timeoutTimer = 0;
  _downloadLocation = hasLocalFile() ? DownloadLocation::LOCAL_PERSISTANT : DownloadLocation::LOCAL_STREAMING;
  MakeUpdater();
  std::string url = FileHelper::AddLocalFileUrlScheme(
      _downloadLocation == DownloadLocation::LOCAL_PERSISTANT ? _localFilePath : _streamingFilePath);
  // The packaged path contains "!/", the form in which a jar URL names an entry within an archive.
  if (_downloadLocation == DownloadLocation::LOCAL_STREAMING) url = "jar:" + url;
  Log("Downloading from Local file path [" + url + "]");
  _downloadLibraryUsed = _downloadLibrary;
  _transfer = engine::WebRequest::GetLocal(url);
  _transfer->SetMaxBodyBytes(maxBodyBytes);
  _transfer->Send();
}

void DownloadRequest::StartRemoteTransfer() {
  ReleaseResponseTexture();
  _lastBytes = 0;
  // Left over from a timed-out transfer, the timer could end the new one at its first poll.
  _timeoutTimer = 0;
  _currentStatus = DownloadStatus::DOWNLOADING;
  _downloadLocation = DownloadLocation::REMOTE;
  MakeUpdater();
  _downloadLibraryUsed = _downloadLibrary;
  // Form fields win over _postData when both are set, and a field without a value is sent as an
  // empty one. With neither, the request is a GET.
  if (!formData.empty()) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const FormDataEntry& entry : formData) fields.emplace_back(entry.key, entry.value.value_or(""));
    _transfer = engine::WebRequest::PostForm(_requestURL, fields);
  } else if (!_postData.empty()) {
    _transfer = engine::WebRequest::Post(_requestURL, _postData, "application/json");
  } else {
    _transfer = engine::WebRequest::Get(_requestURL);
  }
  // The no-progress time-out and the low-speed limit govern; no
  // whole-request limit on top, which a large body on a slow line would meet.
  _transfer->SetTimeout(0);
  _transfer->SetLowSpeedLimit(lowSpeedBytesPerSecond, lowSpeedSeconds);
  _transfer->SetMaxBodyBytes(maxBodyBytes);
  for (const auto& [name, value] : formHeaders) _transfer->SetRequestHeader(name, value);
  StreamBodyToCacheFile();
  _transfer->Send();
  Log("Request sent [" + _requestURL + "]");
}

void DownloadRequest::MakeUpdater() {
  const std::string name = "Download [" + _fileName + "]";
  if (engine::GameObject* updater = _updateObject.Get()) {
    updater->SetName(name);
    return;
  }
  engine::GameObject* updater = engine::GameObject::Create(name);
  auto* forwarder = updater->AddComponent<UpdateForwarder>();
  // A shared pointer here would let the updater keep the request alive, and dropping the last
  // handle would no longer end the download. For a request outside a shared_ptr the lock gives
  // null and the step still runs through `this`.
  std::weak_ptr<DownloadRequest> weak = weak_from_this();
  forwarder->OnUpdateFunction = [this, weak] {
    // Held for the step: a callback may drop every other handle.
    const std::shared_ptr<DownloadRequest> keep = weak.lock();
    UpdateStep();
  };
  _updateObject = updater;
}

void DownloadRequest::DestroyUpdater() {
  engine::GameObject* updater = _updateObject.Get();
  _updateObject.Reset();
  if (!updater) return;
  // Cleared before the object is destroyed, so that no further step reaches this request, whenever
  // Destroy takes effect.
  if (auto* forwarder = updater->GetComponent<UpdateForwarder>()) forwarder->OnUpdateFunction = nullptr;
  engine::Destroy(updater);
}

// Does one job per frame, in this order. The early returns matter: when a stream commit starts,
// the status is still DOWNLOADING and the transfer is done, so PollTransfer would accept the same
// response a second time.
void DownloadRequest::UpdateStep() {
  if (doVerboseDebug)
    Log(std::string("Updating [") + DownloadLocationName(_downloadLocation) + "] download using [BRUME_WEBREQUEST]. " +
        "Current status [" + DownloadStatusName(_currentStatus) + "]");
  if (_headerInfoTransfer) {
    PollLocalHeaderInfo();
    return;
  }
  if (_streamFlush.valid()) {
    PollStreamCommit();
    return;
  }
  if (_currentStatus == DownloadStatus::DOWNLOADING) {
    PollTransfer();
    // Runs after the poll, so also in a frame in which the request has just ended and raised its
    // callbacks.
    if (_pOnUpdateDownload) _pOnUpdateDownload();
  }
}

// The timer grows by unscaled frame time while the byte count stands still and drops to 0 on a
// change. With a limit of 2.5 and frames of 0.5 seconds, five idle frames reach 2.5, which is not
// yet over; the sixth ends the transfer. A negative limit turns the time-out off.
bool DownloadRequest::CheckNoProgress(const engine::WebRequest& transfer) {
  // Progress is counted in bytes moved either way: a body of unknown length
  // or a slow upload still shows progress.
  const uint64_t progress = transfer.downloadedBytes() + transfer.uploadedBytes();
  if (progress == _lastBytes) {
    _timeoutTimer += engine::Time::unscaledDeltaTime();
    if (doVerboseDebug) {
      std::ostringstream text;
      text << "Updating timeout [" << std::floor(_timeoutTimer * 10) * 0.1 << "/" << _requestTimeout << "]";
      Log(text.str());
    }
  } else {
    _timeoutTimer = 0;
    if (doVerboseDebug) Log("Updating progress [" + std::to_string(progress) + " bytes]");
  }
  _lastBytes = progress;
  return HasTimedOut();
}

void DownloadRequest::PollTransfer() {
  if (!_transfer) {
    _currentStatus = DownloadStatus::FAILED;
    Log("Download became null.");
    fail();
    return;
  }
  const bool timedOut = CheckNoProgress(*_transfer);
  const bool done = _transfer->IsDone();
  const bool hasError = done && _transfer->result() != engine::WebRequestResult::Success;
  if (!timedOut && !done) return;
  // A transfer that finished in the very frame its time ran out is still taken as finished.
  if (timedOut && !done) {
    std::ostringstream text;
    text << "Timed out after [" << _requestTimeout << "] seconds.";
    RetryStep(text.str());
    return;
  }
  if (hasError) {
    RetryStep("Error [" + _transfer->error() + "]");
    return;
  }
  const long code = _transfer->responseCode();
  _hasBeenDownloaded = true;
  Log("Download complete. Response code [" + std::to_string(code) + "]");
  CaptureHeaders();
  if (_assetTypeExpected == EDownloadAssetType::ASSET_BUNDLE) {
    std::string error;
    // The bundle is read before the caching steps below, so refused bytes are retried and do not
    // reach them. A texture that fails to decode is no such error; it just leaves no texture.
    _assetBundle = engine::AssetBundle::FromBytes(_transfer->text(), error);
    if (!_assetBundle) {
      engine::Log::Error("[DownloadRequest] The bundle [" + requestName + "] was refused: " + error);
      RetryStep("Error [" + error + "]");
      return;
    }
  }
  if (_assetTypeExpected == EDownloadAssetType::TEXTURE) DecodeResponseTexture();
  // Kept in a member because a stream commit ends in a later frame, where EndAfterCaching still
  // needs it.
  _lastResponseCode = code;
  // The cache files are written before the response is judged any further
  // (a partial answer included) and before post-processing sees it.
  if (doCacheDownload && _downloadLocation == DownloadLocation::REMOTE && !_streamPath.empty() &&
      _transfer->downloadedBytes() >= FLUSH_OFF_THREAD_BYTES) {
    StartStreamCommit();
    return;
  }
  // The header step is left out when the body could not be stored.
  EndAfterCaching(cacheDownload() && cacheHeaderInfo());
}

void DownloadRequest::onPostProcessComplete() { success(); }

// A failed write ends the request without a retry, whereas a refused answer is fetched again while
// attempts remain.
void DownloadRequest::EndAfterCaching(bool cached) {
  if (!cached) {
    _hasEncounteredFatalError = true;
    _currentStatus = DownloadStatus::ERROR;
    fail();
    return;
  }
  if (_lastResponseCode == 206) {
    RetryStep("Download had response code 206 ( partial content )");
    return;
  }
  const engine::Texture2D* texture = _responseTexture.Get();
  if (doFail8x8Textures && texture && texture->width() == 8 && texture->height() == 8) {
    RetryStep("Download had 8x8 pixel texture. Assuming failed/corrupt download.");
    return;
  }
  _currentStatus = DownloadStatus::SUCCEEDED;
  postProcessResponse();
}

void DownloadRequest::DecodeResponseTexture() {
  ReleaseResponseTexture();
  const std::string& body = Body();
  engine::Texture2D* texture = engine::Texture2D::Create(0, 0, "Download [" + _fileName + "]");
  if (!texture->LoadImage(reinterpret_cast<const uint8_t*>(body.data()), body.size())) {
    // Not an image: the texture handler holds no texture.
    engine::DestroyImmediate(texture);
    return;
  }
  _responseTexture = texture;
}

void DownloadRequest::ReleaseResponseTexture() {
  if (engine::Texture2D* texture = _responseTexture.Get()) engine::DestroyImmediate(texture);
  _responseTexture = nullptr;
}

engine::Texture2D* DownloadRequest::_pResponseTexture() const {
  if (!_transfer || !_transfer->IsDone()) return nullptr;
  return _responseTexture.Get();
}

// For a caller that rejects the content after success: it spends the attempts left from the same
// pass, and the updater that success() removed is made again by the new transfer.
void DownloadRequest::FailedExternalVarification() {
  Log("Download has failed external verification.");
  if (numAttempts < maxAttempts) {
    Retry();
  } else {
    _currentStatus = DownloadStatus::FAILED;
    fail();
  }
}

// numAttempts counts retries, not transfers: with maxAttempts at 3, four transfers may fail before
// the status becomes FAILED.
void DownloadRequest::RetryStep(const std::string& message) {
  Log(message);
  if (numAttempts < maxAttempts) {
    Retry();
  } else {
    _currentStatus = DownloadStatus::FAILED;
    fail();
  }
}

void DownloadRequest::Retry() {
  Log("Retrying download...");
  ++numAttempts;
  if (_transfer) _transfer->Abort();
  if (_downloadLocation == DownloadLocation::REMOTE) {
    StartRemoteTransfer();
  } else {
    StartLocalTransfer();
  }
}

void DownloadRequest::ClearPassFlags() {
  _hasPreprocessed = false;
  _hasDLDateBeenSet = false;
  _hasCacheTimeoutBeenSet = false;
  _hasBeenDownloaded = false;
  _hasEncounteredFatalError = false;
}

// Policy flags are not restored: a doLocalDownload that success() turned off stays off.
void DownloadRequest::ClearDownload() {
  DestroyUpdater();
  hasTriedStreamingAssets = false;
  ClearPassFlags();
}

// Judges a local copy before reporting it. A stale packaged copy leads to the data folder file or
// the network, a stale data folder file to the network; a response from the network is reported
// whatever its age.
void DownloadRequest::success() {
  if (doLocalHeaderInfo && !_hasCheckedForLocalHeaderInfo && _downloadLocation != DownloadLocation::REMOTE) {
    fetchLocalHeaderInfo();
    return;
  }
  parseDownloadTime();
  if (_downloadLocation == DownloadLocation::LOCAL_STREAMING && doUseCacheTimeout && !_pIsCacheInDate()) {
    Log("Streaming assets copy was out of date. Checking persistant location");
    DestroyUpdater();
    ClearPassFlags();
    // Set after the flags are cleared, this keeps download() from choosing the packaged copy
    // again.
    hasTriedStreamingAssets = true;
    download();
  } else if (_downloadLocation != DownloadLocation::REMOTE && doUseCacheTimeout && !_pIsCacheInDate()) {
    Log("Locally cached copy was out of date. Downloading remotely");
    DestroyUpdater();
    hasTriedStreamingAssets = false;
    ClearPassFlags();
    // The stale file still exists, so download() would pick it again while this flag is on.
    doLocalDownload = false;
    doLocalHeaderInfo = false;
    download();
  } else {
    // Done before the callbacks: one of them may start a new download, whose updater must not be
    // destroyed here.
    DestroyUpdater();
    std::shared_ptr<DownloadRequest> keep = weak_from_this().lock();
    onSuccessCallBack.Raise(*this);
  }
}

void DownloadRequest::fail() {
  // A failed packaged copy is not the end of the request. The flag is set before download() runs,
  // so the next pass moves on to another source and this branch is not entered twice.
  if (!hasTriedStreamingAssets && _downloadLocation == DownloadLocation::LOCAL_STREAMING) {
    hasTriedStreamingAssets = true;
    download();
    return;
  }
  // The status stays as the pass left it: FAILED after used-up attempts,
  // ERROR after a failed cache write, SUCCEEDED when a stale copy could not
  // be replaced (its content stays readable).
  RemoveStreamFile();
  Log("Request failed [" + _pErrorString().value_or("") + "]");
  DestroyUpdater();
  std::shared_ptr<DownloadRequest> keep = weak_from_this().lock();
  onFailCallback.Raise(*this);
}

// Has three results: nothing before a transfer exists, an empty string while it runs or after it
// failed, and the body once it succeeded.
std::optional<std::string> DownloadRequest::_pResponseString() const {
  if (!_transfer) return std::nullopt;
  if (_transfer->IsDone() && _transfer->result() == engine::WebRequestResult::Success) return Body();
  return std::string();
}

const std::string& DownloadRequest::_pResponseBytes() const {
  static const std::string kEmpty;
  return _transfer && _transfer->IsDone() ? Body() : kEmpty;
}

float DownloadRequest::_pDecimalProgress() const { return _transfer ? _transfer->downloadProgress() : 0.0f; }

std::optional<std::string> DownloadRequest::_pErrorString() const {
  // The timer keeps its value until the next transfer starts, so a time-out stays reported and
  // goes before the transfer's own error.
  if (HasTimedOut()) return std::string("Download request timed out");
  if (!_transfer || _transfer->error().empty()) return std::nullopt;
  return _transfer->error();
}

std::string DownloadRequest::_pRequestURLWithFormData() const {
  if (formData.empty()) return _requestURL;
  std::string url = _requestURL + "?";
  for (size_t i = 0; i < formData.size(); ++i) {
    if (i > 0) url += "&";
    url += formData[i].key + "=" + formData[i].value.value_or("");
  }
  return url;
}

// The first entry with the key wins. A key without a value gives an empty string; the default is
// for a missing key.
std::string DownloadRequest::FindFormData(const std::string& key, const std::string& defaultValue) const {
  for (const FormDataEntry& entry : formData)
    if (entry.key == key) return entry.value.value_or("");
  return defaultValue;
}

// Takes the second of at least three words: "HTTP/1.1 200 OK" gives 200, while "HTTP/1.1 200"
// gives 0.
int DownloadRequest::parseResponseCode(const std::string& statusLine) {
  std::istringstream in(statusLine);
  std::vector<std::string> parts;
  for (std::string part; in >> part;) parts.push_back(part);
  if (parts.size() < 3) {
    engine::Log::Info("invalid response status: " + statusLine);
    return 0;
  }
  try {
    size_t used = 0;
    const int code = std::stoi(parts[1], &used);
    // stoi stops at the first character that is no digit, so "200x" is refused by its used length
    // of 3 against 4. Text without a number throws and ends in the same 0.
    if (used == parts[1].size()) return code;
  } catch (const std::exception&) {
  }
  engine::Log::Info("invalid response code: " + parts[1]);
  return 0;
}

}  // namespace VeltoEngine
