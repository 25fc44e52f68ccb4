/*
 * Keeps a user's values in a SaveDataBuffer and moves the buffer's whole text to and from a remote
 * store that a derived class reaches. Public reads, writes, loads and saves first go through
 * CheckCurrentUser, which drops a former user's data, then to the buffer, whose load and save come
 * back here through the handler interface. _currOp allows one remote operation at a time; requests
 * made meanwhile, or without access, wait in the queue flags and callback lists. Completions and
 * sign-in changes start the waiting work, saves before loads.
 */
#include "persistence/savedata/SaveDataBackend_RemoteSaveSerializedBase.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "foundation/text/Utils.h"
#include "persistence/prefs/PlayerPrefsUtils.h"
#include "persistence/savedata/InstallationUserId.h"

namespace VeltoEngine::SaveData {

namespace {

using Base = SaveDataBackend_RemoteSaveSerializedBase;

// A null text is kept as a missing key, so it reads back as no text.
void SetOptionalString(const std::string& key, const std::optional<std::string>& value) {
  if (value)
    engine::PreferenceStore::SetString(key, *value);
  else
    engine::PreferenceStore::DeleteKey(key);
}

std::string SafeId(const std::string& id) { return ::Utils::MakeSafeIDStr(id); }

}  // namespace

// The first initialiser moves the id parameter away, so the later ones read the member. This
// relies on _saveDataBackendId being declared before the buffer and both cached values.
Base::SaveDataBackend_RemoteSaveSerializedBase(std::string saveDataBackendId,
                                               std::shared_ptr<IReadOnlySignInService> signInService,
                                               bool isLocalCacheEnabled)
    : _saveDataBackendId(std::move(saveDataBackendId)),
      _signInService(std::move(signInService)),
      _saveDataBuffer(_saveDataBackendId, this),
      _isLocalCacheEnabled(isLocalCacheEnabled),
      _localCache(LOCAL_CACHE_KEY_PREFIX + SafeId(_saveDataBackendId), &PlayerPrefsUtils::GetString,
                  &SetOptionalString, std::nullopt),
      _localCacheUser(LOCAL_CACHE_USER_KEY_PREFIX + SafeId(_saveDataBackendId), &PlayerPrefsUtils::GetString,
                      &SetOptionalString, std::nullopt) {
  if (_signInService) {
    // Operations that wait while signed out are issued once access returns.
    std::weak_ptr<bool> alive = _alive;
    _accessibleHandler = IReadOnlySignInService::Handler::FromCallable([this, alive] {
      if (alive.lock()) OnAccessibleStateChanged();
    });
    _signInService->AddOnSignInStateChanged(_accessibleHandler);
  }
}

Base::~SaveDataBackend_RemoteSaveSerializedBase() {
  *_alive = false;
  if (_signInService) _signInService->RemoveOnSignInStateChanged(_accessibleHandler);
}

bool Base::_pIsAccessible() const { return _signInService ? _signInService->_pIsSignedIn() : true; }

// Handlers are attached to the sign-in service itself. Without a service access never changes, so
// the call throws instead of accepting a handler that would stay silent.
void Base::AddOnAccessibleStateChanged(const AccessibleStateHandler& handler) {
  if (!_signInService) throw std::logic_error(_saveDataBackendId + " is always accessible");
  _signInService->AddOnSignInStateChanged(handler);
}

void Base::RemoveOnAccessibleStateChanged(const AccessibleStateHandler& handler) {
  if (!_signInService) throw std::logic_error(_saveDataBackendId + " is always accessible");
  _signInService->RemoveOnSignInStateChanged(handler);
}

const std::optional<std::string>& Base::_pCurrentUserId() {
  CheckCurrentUser();
  return _currUserId;
}

// Compares the user known now with the remembered one and, on a change, empties the buffer and
// drops the waiting save. When A signs out, the user becomes none: the buffer is emptied but A's
// local copy stays, so A finds it again after signing back in. When B signs in instead, the copy
// is erased, as its stored owner is A.
void Base::CheckCurrentUser() {
  std::optional<std::string> user;
  if (_signInService) {
    if (_signInService->_pIsSignedIn()) user = _signInService->_pUserId();
  } else {
    user = GetInstallationUserId();
  }
  if (_hasCheckedUser && user == _currUserId) return;
  const bool isFirstCheck = !_hasCheckedUser;
  _hasCheckedUser = true;
  if (isFirstCheck && !user) {
    // Nobody is known yet: nothing in memory to drop, and a kept copy is
    // left for its owner.
    _currUserId = user;
    return;
  }
  // Set before the cleanup below: OnClearCache and the dropped callbacks may call back into this
  // object, and the nested check must find the user unchanged and return.
  _currUserId = user;
  // The local copy is erased only when it belongs to someone else and a
  // known user now takes its place; a copy of this very user (left by an
  // earlier run) stays.
  const bool copyIsAnotherUsers = _localCacheUser._pValue() != user;
  ClearCache(user.has_value() && copyIsAnotherUsers);
  // A waiting save holds the previous user's data.
  DropQueuedRemoteSave();
}

std::optional<std::string> Base::LocalCopyOf(const std::optional<std::string>& user) {
  if (!_isLocalCacheEnabled || _localCacheUser._pValue() != user) return std::nullopt;
  return _localCache._pValue();
}

// The flush makes the erasure last, so the former user's copy does not come back after a restart.
// The derived class's hook runs last, when the buffer is already empty.
void Base::ClearCache(bool eraseLocalCopy) {
  _saveDataBuffer.Clear();
  if (eraseLocalCopy) {
    _localCache._pValue(std::nullopt);
    _localCacheUser._pValue(std::nullopt);
    if (!engine::PreferenceStore::Flush())
      engine::Log::Error("[" + _saveDataBackendId + "] ClearCache: Failed to flush the erased local copy");
  }
  OnClearCache();
}

// Two statements, so it fits only as the whole body of a function. The check has to come first,
// because after a user change the buffer holds the former user's values until CheckCurrentUser
// empties it.
#define CHECKED_BUFFER_CALL(call) \
  CheckCurrentUser();             \
  return _saveDataBuffer.call

bool Base::HasKey(const std::string& key) { CHECKED_BUFFER_CALL(HasKey(key)); }
bool Base::GetBool(const std::string& key, bool d) { CHECKED_BUFFER_CALL(GetBool(key, d)); }
int32_t Base::GetInt(const std::string& key, int32_t d) { CHECKED_BUFFER_CALL(GetInt(key, d)); }
int64_t Base::GetLong(const std::string& key, int64_t d) { CHECKED_BUFFER_CALL(GetLong(key, d)); }
uint64_t Base::GetULong(const std::string& key, uint64_t d) { CHECKED_BUFFER_CALL(GetULong(key, d)); }
float Base::GetFloat(const std::string& key, float d) { CHECKED_BUFFER_CALL(GetFloat(key, d)); }
double Base::GetDouble(const std::string& key, double d) { CHECKED_BUFFER_CALL(GetDouble(key, d)); }
std::optional<std::string> Base::GetString(const std::string& key, const std::optional<std::string>& d) {
  CHECKED_BUFFER_CALL(GetString(key, d));
}
void Base::SetBool(const std::string& key, bool v) { CHECKED_BUFFER_CALL(SetBool(key, v)); }
void Base::SetInt(const std::string& key, int32_t v) { CHECKED_BUFFER_CALL(SetInt(key, v)); }
void Base::SetLong(const std::string& key, int64_t v) { CHECKED_BUFFER_CALL(SetLong(key, v)); }
void Base::SetULong(const std::string& key, uint64_t v) { CHECKED_BUFFER_CALL(SetULong(key, v)); }
void Base::SetFloat(const std::string& key, float v) { CHECKED_BUFFER_CALL(SetFloat(key, v)); }
void Base::SetDouble(const std::string& key, double v) { CHECKED_BUFFER_CALL(SetDouble(key, v)); }
void Base::SetString(const std::string& key, const std::string& v) { CHECKED_BUFFER_CALL(SetString(key, v)); }
void Base::DeleteKey(const std::string& key) { CHECKED_BUFFER_CALL(DeleteKey(key)); }
void Base::Load(const DOnLoadSaveResult& onResult) { CHECKED_BUFFER_CALL(Load(onResult)); }
void Base::Save(const DOnLoadSaveResult& onResult) { CHECKED_BUFFER_CALL(Save(onResult)); }

#undef CHECKED_BUFFER_CALL

void Base::ReadIntoBuffer(const std::optional<std::string>& text) {
  if (!text) {
    _saveDataBuffer.Clear();
    return;
  }
  _saveDataBuffer.Deserialize(*text);
}

void Base::Load(SaveDataBuffer&, const DOnLoadSaveResult& onResult) {
  // The copy is taken now, and only when it is this user's; without one
  // (a fresh install offline) the local result is the empty buffer.
  const std::optional<std::string> requestUser = _currUserId;
  // Captured by value below, so a save or an erasure made while the load runs does not alter what
  // this request falls back to.
  const std::optional<std::string> localCopy = LocalCopyOf(requestUser);
  RequestRemoteLoad([this, requestUser, localCopy, onResult](bool success, const std::optional<std::string>& text) {
    ELoadSaveResult result = ELoadSaveResult::FAIL;
    if (success) {
      ReadIntoBuffer(text);
      result = ELoadSaveResult::SUCCESS_REMOTE;
    } else if (_isLocalCacheEnabled) {
      // A load that waited for a sign-in serves the copy of the user it
      // ends up loading for.
      CheckCurrentUser();
      // If A asked and has signed out meanwhile, the current user is none, A's copy does not match
      // it, and the buffer ends up empty instead of showing A's data.
      ReadIntoBuffer(_currUserId == requestUser ? localCopy : LocalCopyOf(_currUserId));
      result = ELoadSaveResult::SUCCESS_LOCAL;
    }
    _lastLoadResult = result;
    if (onResult) onResult(result != ELoadSaveResult::FAIL);
  });
}

void Base::Save(SaveDataBuffer&, const DOnLoadSaveResult& onResult) {
  if (!_currUserId) {
    // Nobody owns the buffer: saving it would replace a user's copies.
    engine::Log::Warning("[" + _saveDataBackendId + "] Save: No current user, nothing saved");
    _lastSaveResult = ELoadSaveResult::FAIL;
    if (onResult) onResult(false);
    return;
  }
  const std::string text = _saveDataBuffer.Serialize();
  bool storedLocally = false;
  // The copy and its owner are written and flushed before the remote request starts, so a flushed
  // text stays on the device even if the remote store never answers.
  if (_isLocalCacheEnabled) {
    _localCacheUser._pValue(_currUserId);
    _localCache._pValue(text);
    storedLocally = engine::PreferenceStore::Flush();
    if (!storedLocally) engine::Log::Error("[" + _saveDataBackendId + "] Save: Failed to flush the local copy");
  }
  RequestRemoteSave(text, [this, storedLocally, onResult](bool success) {
    const ELoadSaveResult result = success         ? ELoadSaveResult::SUCCESS_REMOTE
                                   : storedLocally ? ELoadSaveResult::SUCCESS_LOCAL
                                                   : ELoadSaveResult::FAIL;
    _lastSaveResult = result;
    // Only a remote save is a save: a local copy alone is reported as failure.
    if (onResult) onResult(result == ELoadSaveResult::SUCCESS_REMOTE);
  });
}

// Only the newest text waits, since each text holds the whole buffer. With save A running,
// requests B and C leave C in the queue; when A ends, C is sent, and all three callbacks hear C's
// result.
void Base::RequestRemoteSave(const std::string& text, const DOnRemoteSaveImplResult& onResult) {
  _onRemoteSaveResult.push_back(onResult);
  if (!_pIsAccessible() || _currOp != ELoadSaveOp::NONE) {
    _isRemoteSaveQueued = true;
    _queuedRemoteSaveData = text;
    return;
  }
  // A save issued now supersedes one that waited from a signed-out time.
  _isRemoteSaveQueued = false;
  _queuedRemoteSaveData.clear();
  IssueRemoteSave(text);
}

// The callback is listed first, so a load that answers inside RemoteLoadImpl already finds it.
// Requests that must wait share one flag, and a single later load answers them all.
void Base::RequestRemoteLoad(const DOnRemoteLoadImplResult& onResult) {
  _onRemoteLoadResult.push_back(onResult);
  if (_currOp == ELoadSaveOp::LOAD) return;  // joins the running load
  if (!_pIsAccessible() || _currOp == ELoadSaveOp::SAVE) {
    _isRemoteLoadQueued = true;
    return;
  }
  IssueRemoteLoad();
}

void Base::IssueRemoteSave(const std::string& text) {
  // Set before the call, because RemoteSaveImpl may answer inside it and OnRemoteSaveComplete
  // refuses an answer when no save is marked as running. The count covers all callbacks listed so
  // far, including those of saves this text replaces.
  _currOp = ELoadSaveOp::SAVE;
  _runningSaveCallbackCount = _onRemoteSaveResult.size();
  std::weak_ptr<bool> alive = _alive;
  RemoteSaveImpl(text, [this, alive](bool success) {
    if (alive.lock()) OnRemoteSaveComplete(success);
  });
}

void Base::IssueRemoteLoad() {
  _currOp = ELoadSaveOp::LOAD;
  std::weak_ptr<bool> alive = _alive;
  RemoteLoadImpl([this, alive](bool success, const std::optional<std::string>& text) {
    if (alive.lock()) OnRemoteLoadComplete(success, text);
  });
}

void Base::DropQueuedRemoteSave() {
  if (!_isRemoteSaveQueued) return;
  _isRemoteSaveQueued = false;
  _queuedRemoteSaveData.clear();
  // The running save keeps the callbacks given for it.
  const size_t keep =
      _currOp == ELoadSaveOp::SAVE ? std::min(_runningSaveCallbackCount, _onRemoteSaveResult.size()) : 0;
  // The list is cut before any callback runs, so one that asks for a new save adds its entry
  // behind the kept ones. With one running callback and two waiting, keep is 1 and the last two
  // hear false.
  std::vector<DOnRemoteSaveImplResult> dropped(std::make_move_iterator(_onRemoteSaveResult.begin() + keep),
                                               std::make_move_iterator(_onRemoteSaveResult.end()));
  _onRemoteSaveResult.resize(keep);
  engine::Log::Warning("[" + _saveDataBackendId + "] The user changed: a waiting save was dropped");
  for (const auto& callback : dropped)
    if (callback) callback(false);
}

void Base::OnRemoteSaveComplete(bool success) {
  if (_currOp != ELoadSaveOp::SAVE) {
    engine::Log::Error("[" + _saveDataBackendId + "] OnRemoteSaveComplete: No save was running");
    return;
  }
  // A user change since drops the waiting save before it could go out.
  CheckCurrentUser();
  // Reset only after the user check: DropQueuedRemoteSave needs to see SAVE to spare the callbacks
  // of the save that just ended, which would otherwise hear a failure.
  _currOp = ELoadSaveOp::NONE;
  if (_isRemoteSaveQueued) {
    _isRemoteSaveQueued = false;
    IssueRemoteSave(std::exchange(_queuedRemoteSaveData, std::string()));
    return;
  }
  // Taken out of the member first, since a callback may ask for another save and so change the
  // list during the loop.
  std::vector<DOnRemoteSaveImplResult> callbacks = std::move(_onRemoteSaveResult);
  _onRemoteSaveResult.clear();
  for (const auto& callback : callbacks)
    if (callback) callback(success);
  if (_isRemoteLoadQueued && _currOp == ELoadSaveOp::NONE) {
    _isRemoteLoadQueued = false;
    IssueRemoteLoad();
  }
}

void Base::OnRemoteLoadComplete(bool success, const std::optional<std::string>& text) {
  if (_currOp != ELoadSaveOp::LOAD) {
    engine::Log::Error("[" + _saveDataBackendId + "] OnRemoteLoadComplete: No load was running");
    return;
  }
  // Idle again before the callbacks run, so that a save or load asked for inside one can start at
  // once.
  _currOp = ELoadSaveOp::NONE;
  std::vector<DOnRemoteLoadImplResult> callbacks = std::move(_onRemoteLoadResult);
  _onRemoteLoadResult.clear();
  for (const auto& callback : callbacks)
    if (callback) callback(success, text);
  IssueQueuedWork();
}

// A waiting save goes out before a waiting load, so that the load, which replaces the buffer, can
// fetch what was saved. The load stays flagged and OnRemoteSaveComplete starts it.
void Base::IssueQueuedWork() {
  CheckCurrentUser();  // a user change drops the waiting save first
  if (_currOp != ELoadSaveOp::NONE) return;  // a callback issued work itself
  if (_isRemoteSaveQueued) {
    _isRemoteSaveQueued = false;
    IssueRemoteSave(std::exchange(_queuedRemoteSaveData, std::string()));
  } else if (_isRemoteLoadQueued) {
    _isRemoteLoadQueued = false;
    IssueRemoteLoad();
  }
}

// Without access only the user check matters: it empties the buffer of a user who signed out.
// While an operation runs nothing is started here, as its completion takes up the waiting work.
void Base::OnAccessibleStateChanged() {
  CheckCurrentUser();
  if (!_pIsAccessible() || _currOp != ELoadSaveOp::NONE) return;
  IssueQueuedWork();
}

}  // namespace VeltoEngine::SaveData
