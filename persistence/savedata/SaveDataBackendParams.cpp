/*
 * Resolves which backend a parameter set stands for: the facade's current default, or the one it
 * holds itself.
 */
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/savedata/SaveDataGroup.h"

namespace VeltoEngine::SaveData {

const SaveDataGroup::BackendParams SaveDataGroup::DEFAULT_GLOBAL{nullptr, true, false};
const SaveDataGroup::BackendParams SaveDataGroup::DEFAULT_GROUP{nullptr, true, true};
const SaveDataGroup::BackendParams SaveDataGroup::NO_BACKEND{nullptr, false, false};
const SaveDataGroup::BackendParams SaveDataGroup::NULL_CHOICE{nullptr, false, false};

// While the default is in use, each call fetches it again, so a default replaced later is
// followed. Switching the default off leaves the last fetched backend in place.
std::shared_ptr<ISaveDataBackend> SaveDataGroup::BackendParams::_pBackendShared() const {
  if (_useDefaultBackend) _backend = SaveDataFacade::_pDefaultBackend();
  return _backend;
}

void SaveDataGroup::BackendParams::_pUseDefaultBackend(bool useDefault) {
  _useDefaultBackend = useDefault;
  if (useDefault) _pBackendShared();
}

// Compares resolved backends, so a default choice equals an explicit choice of the same backend if
// the prefix setting matches.
bool SaveDataGroup::BackendParams::Equals(const BackendParams& a, const BackendParams& b) {
  return a._pBackend() == b._pBackend() && a._isPrefixKeys == b._isPrefixKeys;
}

std::string SaveDataGroup::BackendParams::ToString() const {
  if (_useDefaultBackend) return "default";
  return _backend ? _backend->_pSaveDataBackendId() : "null";
}

}  // namespace VeltoEngine::SaveData
