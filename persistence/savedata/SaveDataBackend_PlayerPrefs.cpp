/*
 * Passes each value call straight on to the preference store: int and float by the store's own
 * calls, bool, the 64-bit integers and double through PlayerPrefsUtils. Strings are read through
 * PlayerPrefsUtils but written directly. The setters do not flush, so a change is sure to outlast
 * the process only after a Save that reported true.
 */
#include "persistence/savedata/SaveDataBackend_PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/prefs/PlayerPrefsUtils.h"

namespace VeltoEngine::SaveData {

using engine::PreferenceStore;

// Logs where the remote backend without a sign-in service throws, so generic code that subscribes
// here carries on, but its handler is never called.
void SaveDataBackend_PlayerPrefs::AddOnAccessibleStateChanged(const AccessibleStateHandler&) {
  engine::Log::Error("[SaveDataBackend_PlayerPrefs] PlayerPrefs is always accessible");
}

void SaveDataBackend_PlayerPrefs::RemoveOnAccessibleStateChanged(const AccessibleStateHandler&) {
  engine::Log::Error("[SaveDataBackend_PlayerPrefs] PlayerPrefs is always accessible");
}

bool SaveDataBackend_PlayerPrefs::HasKey(const std::string& key) { return PreferenceStore::HasKey(key); }

// The getter and setter of a type must stay on the same route, because PlayerPrefsUtils decides
// the stored form of the types it handles.
bool SaveDataBackend_PlayerPrefs::GetBool(const std::string& key, bool defaultValue) {
  return PlayerPrefsUtils::GetBool(key, defaultValue);
}

int32_t SaveDataBackend_PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
  return PreferenceStore::GetInt(key, defaultValue);
}

int64_t SaveDataBackend_PlayerPrefs::GetLong(const std::string& key, int64_t defaultValue) {
  return PlayerPrefsUtils::GetLong(key, defaultValue);
}

uint64_t SaveDataBackend_PlayerPrefs::GetULong(const std::string& key, uint64_t defaultValue) {
  return PlayerPrefsUtils::GetULong(key, defaultValue);
}

float SaveDataBackend_PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return PreferenceStore::GetFloat(key, defaultValue);
}

double SaveDataBackend_PlayerPrefs::GetDouble(const std::string& key, double defaultValue) {
  return PlayerPrefsUtils::GetDouble(key, defaultValue);
}

// Goes through PlayerPrefsUtils so that the default can be no text at all, which lets a caller
// recognise a missing key.
std::optional<std::string> SaveDataBackend_PlayerPrefs::GetString(const std::string& key,
                                                                  const std::optional<std::string>& defaultValue) {
  return PlayerPrefsUtils::GetString(key, defaultValue);
}

void SaveDataBackend_PlayerPrefs::SetBool(const std::string& key, bool value) { PlayerPrefsUtils::SetBool(key, value); }
void SaveDataBackend_PlayerPrefs::SetInt(const std::string& key, int32_t value) { PreferenceStore::SetInt(key, value); }
void SaveDataBackend_PlayerPrefs::SetLong(const std::string& key, int64_t value) { PlayerPrefsUtils::SetLong(key, value); }
void SaveDataBackend_PlayerPrefs::SetULong(const std::string& key, uint64_t value) {
  PlayerPrefsUtils::SetULong(key, value);
}
void SaveDataBackend_PlayerPrefs::SetFloat(const std::string& key, float value) { PreferenceStore::SetFloat(key, value); }
void SaveDataBackend_PlayerPrefs::SetDouble(const std::string& key, double value) {
  PlayerPrefsUtils::SetDouble(key, value);
}
void SaveDataBackend_PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  PreferenceStore::SetString(key, value);
}
void SaveDataBackend_PlayerPrefs::DeleteKey(const std::string& key) { PreferenceStore::DeleteKey(key); }

// Values are read from the store on demand, so there is nothing that could fail here.
void SaveDataBackend_PlayerPrefs::Load(const DOnLoadSaveResult& onResult) {
  if (onResult) onResult(true);
}

// The flush happens even when no callback is given.
void SaveDataBackend_PlayerPrefs::Save(const DOnLoadSaveResult& onResult) {
  const bool flushed = PreferenceStore::Flush();
  if (onResult) onResult(flushed);
}

}  // namespace VeltoEngine::SaveData
