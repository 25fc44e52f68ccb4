// Backend switches through a queue, following the default backend, and
// migration of a group's data into an empty new backend.
#include "engine/core/Log.h"
#include "persistence/savedata/SaveDataGroup.h"
#include "persistence/savedata/SaveDataKeyList.h"

namespace VeltoEngine::SaveData {

// A migration waiting for its old backend to become accessible.
struct SaveDataGroup::MigrationWait {
  // Keeps the old backend alive while waiting, and keeps the handler so that the same object can
  // be passed to the remove call later.
  std::shared_ptr<ISaveDataBackend> backend;
  ISaveDataBackend::AccessibleStateHandler handler;
};

void SaveDataGroup::SetBackend(const BackendParams& backendParams) {
  // A non-empty queue also forces queueing; otherwise a new request would overtake the choices
  // already waiting.
  if (_isLoading || !_backendParamsQueue.empty())
    SetBackendLater(backendParams);
  else
    SetBackendNow(backendParams);
}

void SaveDataGroup::SetBackendLater(const BackendParams& backendParams) {
  if (!_backendParamsQueue.empty() && BackendParams::Equals(_backendParamsQueue.front(), backendParams)) return;
  // Each queued choice holds one load job until CheckSetNextBackend has applied it, so the group
  // does not count as finished while choices still wait.
  BeginLoadJob();
  _backendParamsQueue.push_back(backendParams);
}

void SaveDataGroup::SetBackendsLater(const std::vector<BackendParams>* backends) {
  if (!backends) return;
  for (const BackendParams& params : *backends) SetBackendLater(params);
}

// Applies at most one choice per call. It is copied before the pop, which destroys the queue's
// element, and popped before SetBackendNow, so code run from there sees only the choices still to
// come.
void SaveDataGroup::CheckSetNextBackend() {
  if (_isLoading || _backendParamsQueue.empty()) return;
  const BackendParams next = _backendParamsQueue.front();
  _backendParamsQueue.pop_front();
  SetBackendNow(next);
  // Ended last, so that a load job begun inside SetBackendNow overlaps this one.
  EndLoadJob();
}

void SaveDataGroup::OnDefaultBackendChanged() {
  if (!_backendParams._pUseDefaultBackend()) return;
  // The old default, as last resolved, becomes the old side of the switch.
  _backendParams.SetToNonDefaultBackend();
  SetBackend(BackendParams::DefaultBackend(_backendParams._pIsPrefixKeys()));
}

void SaveDataGroup::MigrateFrom(const std::shared_ptr<KeyList>& migrateFromKeyList,
                                const BackendParams& migrateFromBackendParams, const DOnLoadSaveResult& onResult) {
  // A refused call reports false at once and leaves the running migration and its flag alone.
  if (_isMigrating) {
    engine::Log::Error(_logTag + "MigrateFrom: Already migrating");
    if (onResult) onResult(false);
    return;
  }
  _isMigrating = true;
  const std::shared_ptr<ISaveDataBackend> oldBackend = migrateFromBackendParams._pBackendShared();
  if (!oldBackend || oldBackend->_pIsAccessible()) {
    ContinueMigration(migrateFromKeyList, migrateFromBackendParams, onResult);
    return;
  }
  // Wait for the old backend: checked again at each change of its state.
  _migrationWait = std::make_shared<MigrationWait>();
  _migrationWait->backend = oldBackend;
  std::weak_ptr<SaveDataGroup> weakGroup = weak_from_this();
  // The wait owns the handler, so the handler holds the wait weakly; a strong reference would be a
  // cycle that keeps both alive.
  std::weak_ptr<MigrationWait> weakWait = _migrationWait;
  _migrationWait->handler = ISaveDataBackend::AccessibleStateHandler::FromCallable(
      [weakGroup, weakWait, migrateFromKeyList, migrateFromBackendParams, onResult] {
        auto self = weakGroup.lock();
        auto wait = weakWait.lock();
        if (!self || !wait || !wait->backend->_pIsAccessible()) return;
        // Unsubscribes before going on, so a later state change cannot start the same migration
        // twice. The local wait keeps the handler alive through the removal and the reset.
        wait->backend->RemoveOnAccessibleStateChanged(wait->handler);
        self->_migrationWait.reset();
        self->ContinueMigration(migrateFromKeyList, migrateFromBackendParams, onResult);
      });
  oldBackend->AddOnAccessibleStateChanged(_migrationWait->handler);
}

// Order protects the data: copy, save the new backend, and only then delete from the old one and
// save that. If the first save fails, nothing has been deleted. The copied list is shared because
// the save callback may run after this method has returned.
void SaveDataGroup::ContinueMigration(const std::shared_ptr<KeyList>& migrateFromKeyList,
                                      const BackendParams& migrateFromBackendParams,
                                      const DOnLoadSaveResult& onResult) {
  // Only the entries actually written into the new backend are deleted from
  // the old one afterwards: what could not be copied stays where it was.
  auto copied = std::make_shared<std::vector<std::string>>();
  CopyFrom(migrateFromKeyList, migrateFromBackendParams, copied.get());
  std::weak_ptr<SaveDataGroup> weak = weak_from_this();
  Save([weak, copied, migrateFromBackendParams, onResult](bool saved) {
    auto self = weak.lock();
    if (!self) return;
    if (!saved) {
      self->EndMigration(false, onResult);
      return;
    }
    const std::shared_ptr<ISaveDataBackend> oldBackend = migrateFromBackendParams._pBackendShared();
    if (!oldBackend) {
      self->EndMigration(true, onResult);
      return;
    }
    // Full keys are built with the old backend's prefix flag, which may differ from the new one's.
    for (const std::string& key : *copied)
      oldBackend->DeleteKey(self->GetFullKey(key, migrateFromBackendParams._pIsPrefixKeys()));
    oldBackend->Save([weak, onResult](bool oldSaved) {
      if (auto group = weak.lock()) group->EndMigration(oldSaved, onResult);
    });
  });
}

// The flag is cleared first, so onResult may start another migration.
void SaveDataGroup::EndMigration(bool success, const DOnLoadSaveResult& onResult) {
  _isMigrating = false;
  if (onResult) onResult(success);
}

// Deletes under that backend's own prefix flag. It neither saves the backend nor changes the key
// list; both are left to the caller.
void SaveDataGroup::DeleteAllFromBackend(const KeyList& deleteFromKeyList,
                                         const BackendParams& deleteFromBackendParams) {
  const std::shared_ptr<ISaveDataBackend> backend = deleteFromBackendParams._pBackendShared();
  if (!backend) return;
  for (const std::string& key : deleteFromKeyList.Keys())
    backend->DeleteKey(GetFullKey(key, deleteFromBackendParams._pIsPrefixKeys()));
}

}  // namespace VeltoEngine::SaveData
