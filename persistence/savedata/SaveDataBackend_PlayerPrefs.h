#pragma once

#include "persistence/savedata/ISaveDataBackend.h"

namespace VeltoEngine::SaveData {

// The default save-data backend: every value directly in the preference
// store, in the stored forms of PlayerPrefsUtils. Stateless: the store is
// the state. Load reads nothing; Save flushes the whole store. Both report
// inside the call.
class SaveDataBackend_PlayerPrefs final : public ISaveDataBackend {
 public:
  static constexpr const char* BACKEND_ID = "PlayerPrefs";

  std::string _pSaveDataBackendId() const override { return BACKEND_ID; }
  bool _pIsAccessible() const override { return true; }
  // Misuse: the store is always accessible (logged; nothing is kept).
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
  // Reports whether the flush reached the disk: a failed flush is reported
  // as a failed save (the changes stay pending in the store).
  void Save(const DOnLoadSaveResult& onResult) override;
};

}  // namespace VeltoEngine::SaveData
