#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace VeltoEngine {

// The result callback of every load and save of the save data. It may run
// before the call that started the work returns.
using DOnLoadSaveResult = std::function<void(bool success)>;

// A typed key-value store that save-data groups keep their values in. Every
// key a group passes is a full key. A read of a missing key, of a key that
// holds another type, or of a text that does not parse gives the default.
class ISaveDataBackend {
 public:
  using AccessibleStateHandler = engine::Delegate<void()>;

  virtual ~ISaveDataBackend() = default;

  virtual std::string _pSaveDataBackendId() const = 0;
  // The backend can be read and written now.
  virtual bool _pIsAccessible() const = 0;
  // Raised when the accessible state changes. A backend that is always
  // accessible may refuse both (logged as misuse).
  virtual void AddOnAccessibleStateChanged(const AccessibleStateHandler& handler) = 0;
  virtual void RemoveOnAccessibleStateChanged(const AccessibleStateHandler& handler) = 0;

  virtual bool HasKey(const std::string& key) = 0;
  virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
  virtual int32_t GetInt(const std::string& key, int32_t defaultValue) = 0;
  virtual int64_t GetLong(const std::string& key, int64_t defaultValue) = 0;
  virtual uint64_t GetULong(const std::string& key, uint64_t defaultValue) = 0;
  virtual float GetFloat(const std::string& key, float defaultValue) = 0;
  virtual double GetDouble(const std::string& key, double defaultValue) = 0;
  // A null default gives null for a missing key.
  virtual std::optional<std::string> GetString(const std::string& key,
                                               const std::optional<std::string>& defaultValue) = 0;
  // A later read in the same run sees the value at once.
  virtual void SetBool(const std::string& key, bool value) = 0;
  virtual void SetInt(const std::string& key, int32_t value) = 0;
  virtual void SetLong(const std::string& key, int64_t value) = 0;
  virtual void SetULong(const std::string& key, uint64_t value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetDouble(const std::string& key, double value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  // Makes the stored data readable, then reports once.
  virtual void Load(const DOnLoadSaveResult& onResult) = 0;
  // Makes every written value durable, then reports once.
  virtual void Save(const DOnLoadSaveResult& onResult) = 0;
};

}  // namespace VeltoEngine
