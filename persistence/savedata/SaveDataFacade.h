#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "persistence/savedata/ISaveDataBackend.h"
#include "persistence/savedata/SaveDataGroup.h"
#include "persistence/time/DateTime.h"

// A page of the debug menu. The debug tools define it; the save data only
// holds an optional reference to one.
class VeltoDebugMenu;

namespace VeltoEngine::SaveData {

// The static front door of the save data: the default backend, the global
// group "global" and the named groups; typed reads and writes of any group
// (the global group when none is given); whole-store load and save. It
// starts itself at load time, before any scene exists, and ties itself to
// the app lifecycle so that the first app-open event loads every group and
// every app-close event saves them.
class SaveDataFacade {
 public:
  static constexpr const char* LOG_TAG = "[SaveDataFacade] ";
  static constexpr const char* GLOBAL_GROUP_ID = "global";

  using DOnCreateGroup = std::function<void(const std::shared_ptr<SaveDataGroup>& group)>;

  // Load-time entries: after the code has loaded (the earliest initialiser
  // stage), and once before the first scene loads.
  static void InitOnLoad();
  static void RuntimeInitOnLoad();

  // Reads are never refused. Writes are refused while the store is locked
  // and return false then (logged), and when the group cannot write.
  static bool GetBool(const std::string& key, bool defaultValue, SaveDataGroup* group = nullptr);
  static int32_t GetInt(const std::string& key, int32_t defaultValue, SaveDataGroup* group = nullptr);
  static int64_t GetLong(const std::string& key, int64_t defaultValue, SaveDataGroup* group = nullptr);
  static uint64_t GetULong(const std::string& key, uint64_t defaultValue, SaveDataGroup* group = nullptr);
  static float GetFloat(const std::string& key, float defaultValue, SaveDataGroup* group = nullptr);
  static double GetDouble(const std::string& key, double defaultValue, SaveDataGroup* group = nullptr);
  static std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& defaultValue,
                                              SaveDataGroup* group = nullptr);
  static DateTime GetDateTime(const std::string& key, const DateTime& defaultValue, SaveDataGroup* group = nullptr);
  static bool SetBool(const std::string& key, bool value, SaveDataGroup* group = nullptr);
  static bool SetInt(const std::string& key, int32_t value, SaveDataGroup* group = nullptr);
  static bool SetLong(const std::string& key, int64_t value, SaveDataGroup* group = nullptr);
  static bool SetULong(const std::string& key, uint64_t value, SaveDataGroup* group = nullptr);
  static bool SetFloat(const std::string& key, float value, SaveDataGroup* group = nullptr);
  static bool SetDouble(const std::string& key, double value, SaveDataGroup* group = nullptr);
  static bool SetString(const std::string& key, const std::string& value, SaveDataGroup* group = nullptr);
  static bool SetDateTime(const std::string& key, const DateTime& value, SaveDataGroup* group = nullptr);

  static bool HasKey(const std::string& key, SaveDataGroup* group = nullptr);
  static bool DeleteKey(const std::string& key, SaveDataGroup* group = nullptr);
  static bool DeleteAll(SaveDataGroup* group = nullptr);
  static bool DeleteAll(const void* exclusiveAccessor, SaveDataGroup* group);
  static void CountKeys(int& countOut, SaveDataGroup* group = nullptr);
  static void CopyTo(std::shared_ptr<ISaveDataBackend> copyToBackend, bool isPrefixKeysInCopyToBackend,
                     SaveDataGroup* group = nullptr);

  static void Save(const DOnLoadSaveResult& onResult = nullptr);
  static void Load(const DOnLoadSaveResult& onResult = nullptr);
  static void Load(const void* exclusiveAccessor, const DOnLoadSaveResult& onResult);
  static void TriggerOnLoadedEvent();

  static std::shared_ptr<SaveDataGroup> FindSaveDataGroup(const std::string& groupID);
  static std::shared_ptr<SaveDataGroup> CreateSaveDataGroup(const std::string& groupID);
  static std::shared_ptr<SaveDataGroup> CreateSaveDataGroup(
      const std::string& groupID, const SaveDataGroup::BackendParams& backendParams,
      const std::vector<SaveDataGroup::BackendParams>* backendHistory);
  static void DeleteSaveDataGroup(const std::string& groupID);
  static std::shared_ptr<SaveDataGroup> FindOrCreateSaveDataGroup(const std::string& groupID,
                                                                  const DOnCreateGroup& onCreate = nullptr);
  static std::shared_ptr<SaveDataGroup> FindOrCreateSaveDataGroup(
      const std::string& groupID, const SaveDataGroup::BackendParams& backendParams,
      const std::vector<SaveDataGroup::BackendParams>* backendHistory, const DOnCreateGroup& onCreate = nullptr);
  // The global group (made at start-up).
  static std::shared_ptr<SaveDataGroup> _pGlobalGroup();
  // The named groups, in the order they were made.
  static std::vector<std::shared_ptr<SaveDataGroup>> _pNamedGroups();

  static std::shared_ptr<ISaveDataBackend> _pDefaultBackend();
  // A plain write that tells no group; SetDefaultBackend moves the groups.
  static void _pDefaultBackend(std::shared_ptr<ISaveDataBackend> backend);
  static void SetDefaultBackend(std::shared_ptr<ISaveDataBackend> backend);
  static void SetGlobalBackend(const SaveDataGroup::BackendParams& backendParams);

  static bool RequestExclusiveAccess(const void* accessor);
  static bool ReleaseExclusiveAccess(const void* accessor);
  static bool _pIsLocked();

  // Raised at the start of every whole-store save (subscribers write their
  // pending values now), and when a whole-store load has succeeded.
  static engine::Event<>& _pOnSave();
  static engine::Event<>& _pOnLoaded();
  static bool _pHasLoaded();

  static VeltoDebugMenu* _pDebugMenu();
  static void _pDebugMenu(VeltoDebugMenu* menu);

  static void ResetForTests();

 private:
  static void InitDefaultBackend();
  static void InitGlobalData();
  static void InitExternalGroups();
  static SaveDataGroup& GroupOrGlobal(SaveDataGroup* group);
  static bool RefuseWhenLocked(const char* operation);
  static void _DeleteAll(SaveDataGroup* group);
  static void _Save(const DOnLoadSaveResult& onResult);
  static void _Load(const DOnLoadSaveResult& onResult);
  static std::shared_ptr<SaveDataGroup> FindExternalGroup(const std::string& groupID);
  static void OnFirstAppOpen();
  static void OnAppClose();
};

}  // namespace VeltoEngine::SaveData
