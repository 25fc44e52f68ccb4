#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/prefs/PlayerPrefsValue.h"
#include "persistence/savedata/IReadOnlySignInService.h"
#include "persistence/savedata/SaveDataBuffer.h"

namespace VeltoEngine::SaveData {

// Base of a save-data backend whose data lives on a remote store. Values
// live in a SaveDataBuffer; the whole buffer text moves at once through two
// remote operations a derived class supplies, one at a time, with waiting
// loads and saves queued. A local copy of the last saved text can be kept
// in the preference store ("SDBRSSLC_" + id) together with the user it
// belongs to ("SDBRSSLCU_" + id), so a copy is served to its own user only,
// and is erased only when another user's data takes its place.
//
// Results: a load reports success when the remote load worked, or when the
// local copy stood in for it (an empty buffer when there is no copy of this
// user yet); a save reports success only when the remote save worked (a copy
// kept locally is not a remote save).
//
// Data belongs to a user: while nobody is current a save keeps the buffer
// and neither writes the local copy nor sends anything, and a save still
// waiting when the user changes is dropped (its callbacks hear a failure),
// so one user's data never replaces another's.
class SaveDataBackend_RemoteSaveSerializedBase : public ISaveDataBackend, public SaveDataBuffer::ILoadSaveHandler {
 public:
  enum class ELoadSaveOp { NONE = 0, LOAD = 1, SAVE = 2 };
  enum class ELoadSaveResult { FAIL = 0, SUCCESS_LOCAL = 1, SUCCESS_REMOTE = 2 };

  using DOnResult = std::function<void(ELoadSaveResult result)>;
  using DOnRemoteSaveImplResult = std::function<void(bool success)>;
  using DOnRemoteLoadImplResult = std::function<void(bool success, const std::optional<std::string>& text)>;

  static constexpr const char* LOCAL_CACHE_KEY_PREFIX = "SDBRSSLC_";
  static constexpr const char* LOCAL_CACHE_USER_KEY_PREFIX = "SDBRSSLCU_";

  SaveDataBackend_RemoteSaveSerializedBase(std::string saveDataBackendId,
                                           std::shared_ptr<IReadOnlySignInService> signInService,
                                           bool isLocalCacheEnabled);
  ~SaveDataBackend_RemoteSaveSerializedBase() override;
  SaveDataBackend_RemoteSaveSerializedBase(const SaveDataBackend_RemoteSaveSerializedBase&) = delete;
  SaveDataBackend_RemoteSaveSerializedBase& operator=(const SaveDataBackend_RemoteSaveSerializedBase&) = delete;

  std::string _pSaveDataBackendId() const override { return _saveDataBackendId; }
  bool _pIsAccessible() const override;
  void AddOnAccessibleStateChanged(const AccessibleStateHandler& handler) override;
  void RemoveOnAccessibleStateChanged(const AccessibleStateHandler& handler) override;

  bool HasKey(const std::string& key) override;
  bool GetBool(const std::string& key, bool defaultValue) override;
  int32_t GetInt(const std::string& key, int32_t defaultValue) override;
  int64_t GetLong(const std::string& key, int64_t defaultValue) override;
  uint64_t GetULong(const std::string& key, uint64_t defaultValue) override;
  float GetFloat(const std::string& key, float defaultValue) override;
  double GetDouble(const std::string& key, double defaultValue) override;
  std::optional<std::string> GetString(const std::string& key,
                                       const std::optional<std::string>& defaultValue) override;
  void SetBool(const std::string& key, bool value) override;
  void SetInt(const std::string& key, int32_t value) override;
  void SetLong(const std::string& key, int64_t value) override;
  void SetULong(const std::string& key, uint64_t value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetDouble(const std::string& key, double value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void Load(const DOnLoadSaveResult& onResult) override;
  void Save(const DOnLoadSaveResult& onResult) override;

  void Load(SaveDataBuffer& buffer, const DOnLoadSaveResult& onResult) override;
  void Save(SaveDataBuffer& buffer, const DOnLoadSaveResult& onResult) override;

  // The outcome of the last whole load and save, for derived classes and tools.
  ELoadSaveResult _pLastLoadResult() const { return _lastLoadResult; }
  ELoadSaveResult _pLastSaveResult() const { return _lastSaveResult; }

 protected:
  // Stores the text remotely; calls back exactly once, on the main thread.
  virtual void RemoteSaveImpl(const std::string& text, const DOnRemoteSaveImplResult& onResult) = 0;
  // Fetches the stored text (none empties the buffer); calls back once.
  virtual void RemoteLoadImpl(const DOnRemoteLoadImplResult& onResult) = 0;
  virtual void OnClearCache() {}

  IReadOnlySignInService* _pSignInService() const { return _signInService.get(); }
  const std::optional<std::string>& _pCurrentUserId();

 private:
  void CheckCurrentUser();
  void ClearCache(bool eraseLocalCopy);
  void ReadIntoBuffer(const std::optional<std::string>& text);
  // The kept copy when it belongs to `user`, none otherwise.
  std::optional<std::string> LocalCopyOf(const std::optional<std::string>& user);
  void RequestRemoteSave(const std::string& text, const DOnRemoteSaveImplResult& onResult);
  void RequestRemoteLoad(const DOnRemoteLoadImplResult& onResult);
  void IssueRemoteSave(const std::string& text);
  void DropQueuedRemoteSave();
  void IssueQueuedWork();
  void IssueRemoteLoad();
  void OnRemoteSaveComplete(bool success);
  void OnRemoteLoadComplete(bool success, const std::optional<std::string>& text);
  void OnAccessibleStateChanged();

  std::string _saveDataBackendId;
  std::shared_ptr<IReadOnlySignInService> _signInService;
  std::optional<std::string> _currUserId;
  bool _hasCheckedUser = false;
  SaveDataBuffer _saveDataBuffer;
  ELoadSaveOp _currOp = ELoadSaveOp::NONE;
  bool _isRemoteLoadQueued = false;
  bool _isRemoteSaveQueued = false;
  std::string _queuedRemoteSaveData;
  std::vector<DOnRemoteSaveImplResult> _onRemoteSaveResult;
  // How many of the save callbacks (from the front) belong to the running
  // save; the rest wait with the queued one.
  size_t _runningSaveCallbackCount = 0;
  std::vector<DOnRemoteLoadImplResult> _onRemoteLoadResult;
  bool _isLocalCacheEnabled;
  PlayerPrefsValue<std::optional<std::string>> _localCache;
  PlayerPrefsValue<std::optional<std::string>> _localCacheUser;
  ELoadSaveResult _lastLoadResult = ELoadSaveResult::FAIL;
  ELoadSaveResult _lastSaveResult = ELoadSaveResult::FAIL;
  // Lets completions that arrive after destruction be ignored.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  IReadOnlySignInService::Handler _accessibleHandler;
};

}  // namespace VeltoEngine::SaveData
