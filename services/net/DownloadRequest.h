#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "persistence/time/DateTime.h"
#include "services/net/DownloadCacheFiles.h"
#include "services/net/FormDataEntry.h"
#include "services/net/IWebRequest.h"
#include "services/net/ResponseHeaders.h"

namespace engine {
class AssetBundle;
class WebRequest;
class Texture2D;
class GameObject;
}  // namespace engine

namespace VeltoEngine {

// Fetches one URL from, in order, the download cache file in the data
// folder, the copy packaged with the application and the network, as its
// policy flags allow; retries failed transfers, abandons one that makes no
// progress, judges a stored copy's freshness from the headers kept beside
// it and stores accepted network responses as cache files. It works in the
// frame loop through an updater scene object while a transfer runs.
//
// Create it with std::make_shared: the queue and the creator share it, and
// a callback may drop the creator's handle while the request runs.
class DownloadRequest : public IWebRequest, public std::enable_shared_from_this<DownloadRequest> {
 public:
  enum class DownloadStatus { NOT_DOWNLOADING = 0, DOWNLOADING = 1, FAILED = 2, SUCCEEDED = 3, ERROR = 4 };
  enum class DownloadLocation { REMOTE = 0, LOCAL_PERSISTANT = 1, LOCAL_STREAMING = 2 };
  enum class EDownloadAssetType { NONE = 0, TEXT = 1, TEXTURE = 2, ASSET_BUNDLE = 3 };
  enum class EDownloadLibrary { ENGINE_FETCHER = 0, HTTP_PLUGIN = 1, BRUME_WEBREQUEST = 2 };
  using DOnParseUrl = std::function<void(std::string& url)>;
  using DOnRequest = std::function<void(DownloadRequest&)>;

  static constexpr float DEFAULT_TIMEOUT = 2.5f;
  static constexpr int MAX_RETRYS = 3;
  static constexpr const char* ASSET_BUNDLE_MOBILE_FILETYPE = ".assetbundle";
  // The engine's own bundle extension, replaced by the one above in URLs.
  static constexpr const char* ENGINE_ASSET_BUNDLE_FILETYPE = ".bundle";
  static constexpr const char* STREAMING_ASSETS_MARKER = "!/assets/";
  // A streamed body at least this large is flushed to disk off the main
  // thread (the request then ends in a later frame); a smaller one at once.
  static constexpr uint64_t FLUSH_OFF_THREAD_BYTES = uint64_t{1} << 20;
  // A remote transfer that moves fewer bytes a second than this, on
  // average, for this many seconds on end is abandoned and retried.
  static constexpr uint64_t DEFAULT_LOW_SPEED_BYTES_PER_SECOND = 1024;
  static constexpr int DEFAULT_LOW_SPEED_SECONDS = 20;

  DownloadRequest();
  ~DownloadRequest() override;
  DownloadRequest(const DownloadRequest&) = delete;
  DownloadRequest& operator=(const DownloadRequest&) = delete;

  // IWebRequest.
  void Send() override { download(); }
  void AddOnResult(DOnResult onResult) override;
  // Not supported: throws std::logic_error.
  void RemoveOnResult(const DOnResult& onResult) override;
  std::string ToString() const override { return "DownloadRequest"; }

  const std::string& requestUrl() const { return _requestURL; }
  void requestUrl(const std::string& url);
  const std::string& dataPath() const { return _dataPath; }
  void dataPath(const std::string& path);
  void SetAssetType(EDownloadAssetType type);
  // Reads the local copy from this file instead of the one named after the
  // URL (a bundle file at a known path); its header file lies beside it.
  void SetLocalCopyPath(const std::string& path);

  void download();
  void success();
  void fail();
  void onPreProcessComplete();
  void onPostProcessComplete();
  void FailedExternalVarification();
  void ClearDownload();

  // Results.
  DownloadStatus _pCurrentStatus() const { return _currentStatus; }
  DownloadLocation _pDownloadLocation() const { return _downloadLocation; }
  bool _pHasBeenDownloaded() const { return _hasBeenDownloaded; }
  bool _pHasEncounteredFatalError() const { return _hasEncounteredFatalError; }
  std::optional<std::string> _pResponseString() const;
  // With the expected type ASSET_BUNDLE: the bundle read from the last
  // accepted response, else nullptr.
  std::shared_ptr<const engine::AssetBundle> _pAssetBundle() const { return _assetBundle; }
  // The body bytes of the last completed transfer (empty without one).
  const std::string& _pResponseBytes() const;
  bool _pHasResponse() const { return _transfer != nullptr; }
  // The image of a TEXTURE download, decoded once its transfer is done;
  // none before that, when the body is not an image, or for other types.
  // The request owns it: it is destroyed with the request or its next
  // transfer.
  engine::Texture2D* _pResponseTexture() const;
  float _pDecimalProgress() const;
  std::optional<std::string> _pErrorString() const;
  std::string _pRequestURLWithFormData() const;
  const ResponseHeaders& _pResponseHeaders() const { return _responseHeaders; }
  bool hasLocalFile() const;
  bool hasLocalHeaderFile() const;
  bool hasLocalStreamingFile() const;
  bool hasLocalStreamingHeaderFile() const;
  DateTime _pDownloadDate();
  TimeSpan _pCacheTimeout();
  bool _pIsCacheInDate();

  std::string FindFormData(const std::string& key, const std::string& defaultValue) const;
  static int parseResponseCode(const std::string& statusLine);
  void Log(const std::string& message, const engine::Object* context = nullptr) const;

  const std::string& fileName() const { return _fileName; }
  const std::string& localFilePath() const { return _localFilePath; }
  const std::string& streamingFilePath() const { return _streamingFilePath; }
  const std::string& persistantHeaderInfoFilePath() const { return _persistantHeaderInfoFilePath; }
  // The real file behind a packaged-copy path (in the packaged content folder).
  static std::string PackagedFileFor(const std::string& streamingPath);
  // The clock freshness is judged by (tests set it); UTC.
  static void SetNowUtcSource(std::function<DateTime()> source);

  // Configuration.
  std::string requestName;
  std::vector<FormDataEntry> formData;
  std::string _postData;
  std::map<std::string, std::string> formHeaders;
  bool doDebug = false;
  bool doVerboseDebug = false;
  float _requestTimeout = DEFAULT_TIMEOUT;
  bool doRemoteDownload = true;
  bool doLocalDownload = true;
  bool doLocalHeaderInfo = true;
  bool doCacheDownload = true;
  bool doCacheHeaderInfo = true;
  bool doUseCacheTimeout = true;
  bool doFail8x8Textures = false;
  int maxAttempts = MAX_RETRYS;
  // The largest body taken from the network or a local file.
  uint64_t maxBodyBytes;
  // The low-speed limit of remote transfers (see above; 0 bytes turns it
  // off). The no-progress time-out alone never ends a body that drips in,
  // since every byte counts as progress.
  uint64_t lowSpeedBytesPerSecond = DEFAULT_LOW_SPEED_BYTES_PER_SECOND;
  int lowSpeedSeconds = DEFAULT_LOW_SPEED_SECONDS;
  EDownloadAssetType _assetTypeExpected = EDownloadAssetType::NONE;
  EDownloadLibrary _downloadLibrary = EDownloadLibrary::BRUME_WEBREQUEST;

  engine::Event<DownloadRequest&> onSuccessCallBack;
  engine::Event<DownloadRequest&> onFailCallback;
  DOnParseUrl _pOnParseUrl;
  std::function<void()> _pOnUpdateDownload;

  // Working state read by tests and subclasses.
  int numAttempts = 0;
  bool hasTriedStreamingAssets = false;

 protected:
  virtual void preProcessRequest();
  virtual void postProcessResponse();

 private:
  void DeriveNamesAndPaths();
  void StartLocalTransfer();
  void StartRemoteTransfer();
  void Retry();
  void RetryStep(const std::string& message);
  void UpdateStep();
  void PollTransfer();
  bool CheckNoProgress(const engine::WebRequest& transfer);
  bool HasTimedOut() const { return _requestTimeout >= 0 && _timeoutTimer > _requestTimeout; }
  void MakeUpdater();
  void DestroyUpdater();
  void CaptureHeaders();
  bool cacheDownload();
  // A streamed body is flushed to disk and renamed over the cache file on a
  // worker thread, and the header file written there after it, so that no
  // flush holds up a frame; the request ends once that is done.
  void StartStreamCommit();
  void PollStreamCommit();
  // Renames a flushed stream file over the cache file; false (logged) when
  // the flush or the rename failed.
  bool PlaceStreamFile(bool flushed, std::string error);
  // Once the cache files are stored: a partial answer or an 8x8 texture
  // (with doFail8x8Textures) is retried, anything else succeeds and goes to
  // post-processing. A failure to store them is fatal.
  void EndAfterCaching(bool cached);
  // A network body that is to be cached is written to a file beside the
  // cache file as it arrives, and renamed over the cache file once accepted.
  void StreamBodyToCacheFile();
  void RemoveStreamFile();
  // The last transfer's body, read back from its file when it was streamed.
  const std::string& Body() const;
  bool cacheHeaderInfo();
  bool WriteCacheFile(const std::string& path, const std::string& bytes, bool isHeaderFile);
  void fetchLocalHeaderInfo();
  void PollLocalHeaderInfo();
  void EndLocalHeaderInfo(bool read);
  void parseDownloadTime();
  void ClearPassFlags();
  bool IsNameSafe() const;
  // The texture handler: decodes the done transfer's body into a texture.
  void DecodeResponseTexture();
  void ReleaseResponseTexture();

  std::string _rawURL;
  std::string _requestURL;
  std::string _fileName;
  std::string _localFilePath;
  std::string _streamingFilePath;
  std::string _persistantHeaderInfoFilePath;
  std::string _streamingHeaderInfoFilePath;
  std::string _dataPath;
  std::string _streamingPath;

  DownloadLocation _downloadLocation = DownloadLocation::REMOTE;
  DownloadStatus _currentStatus = DownloadStatus::NOT_DOWNLOADING;
  ResponseHeaders _responseHeaders;
  engine::Ref<engine::GameObject> _updateObject;
  DateTime _downloadTime;
  TimeSpan _cacheTimeout;
  uint64_t _lastBytes = 0;
  float _timeoutTimer = 0;
  bool _hasBeenDownloaded = false;
  bool _hasEncounteredFatalError = false;
  bool _hasPreprocessed = false;
  bool _hasCheckedForLocalHeaderInfo = false;
  bool _hasDLDateBeenSet = false;
  bool _hasCacheTimeoutBeenSet = false;
  EDownloadLibrary _downloadLibraryUsed = EDownloadLibrary::BRUME_WEBREQUEST;
  std::shared_ptr<engine::WebRequest> _transfer;
  std::shared_ptr<engine::WebRequest> _headerInfoTransfer;
  std::shared_ptr<const engine::AssetBundle> _assetBundle;
  engine::Ref<engine::Texture2D> _responseTexture;
  long _lastResponseCode = 0;
  std::string _localCopyPath;
  std::string _streamPath;
  bool _streamCommitted = false;
  mutable std::optional<std::string> _streamedBody;
  // What the worker thread of a stream commit did; an error text is empty
  // when its step succeeded.
  struct StreamCommit {
    std::string bodyError;
    bool headerWritten = false;  // false: the header file is still to be written, on the main thread
    std::string headerError;
  };
  std::future<StreamCommit> _streamFlush;
};

// The policies in use: local copies only (scene bundle files), the network
// only (form posts), and the network with cache files written.
class DownloadRequest_LocalOnly : public DownloadRequest {
 public:
  DownloadRequest_LocalOnly();
  std::string ToString() const override { return "DownloadRequest_LocalOnly"; }
};

class DownloadRequest_RemoteOnly : public DownloadRequest {
 public:
  DownloadRequest_RemoteOnly();
  std::string ToString() const override { return "DownloadRequest_RemoteOnly"; }
};

class DownloadRequest_RemoteWCaching : public DownloadRequest {
 public:
  DownloadRequest_RemoteWCaching();
  std::string ToString() const override { return "DownloadRequest_RemoteWCaching"; }
};

const char* DownloadStatusName(DownloadRequest::DownloadStatus status);
const char* DownloadLocationName(DownloadRequest::DownloadLocation location);

}  // namespace VeltoEngine
