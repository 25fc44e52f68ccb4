/*
 * Declares the static entry point for slot-based save data: a caller selects a slot by index with
 * SetCurrentSlot, then reads, writes, deletes and saves values by key alone, because those calls
 * take no slot argument. HasSlotData and DeleteSlotData are the public calls that name a slot to
 * look at or remove. With no instance to hold, the whole process shares one current slot, so
 * changing it redirects every later keyed call. Three events let other code follow saving and
 * loading of that slot.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "persistence/savedata/SaveDataGroup.h"
#include "persistence/time/DateTime.h"

namespace VeltoEngine::SaveData {

// Numbered save slots. Each slot is the save-data group "slot" + index; only
// the current slot's group has a backend. The current index ("SDF_CSI") and
// the known slots ("SDF_SIL", indices joined by "|") are kept in the
// preference store and flushed at every change. Deleting a slot removes its
// stored values too, so a later use of that index starts empty.
class SaveSlotFacade {
 public:
  static constexpr const char* LOG_TAG = "[SaveSlotFacade] ";
  // This key and the next name entries in the preference store, so renaming either would hide the
  // values already stored on a device.
  static constexpr const char* CURR_SLOT_IDX_KEY = "SDF_CSI";
  static constexpr const char* SLOT_IDX_LIST_KEY = "SDF_SIL";
  static constexpr const char* SLOT_GROUP_ID_PREFIX = "slot";

  static int _pCurrentSlot();
  static bool _pHasCurrentSlotLoaded();
  static bool _pIsCurrentSlotLoading();
  static bool _pIsCurrentSlotSaving();

  static engine::Event<>& _OnSaveCurrentSlot();
  static engine::Event<bool>& _OnSaveCurrentSlotResult();
  static engine::Event<>& _OnCurrentSlotLoaded();

  static void SetBackendHistory(const std::vector<SaveDataGroup::BackendParams>* backendHistory);
  static void SetBackend(const SaveDataGroup::BackendParams& backendParams);
  static void SetCurrentSlot(int newSlotIdx, bool force = false);
  static bool HasSlotData(int slotIdx);
  static void DeleteSlotData(int slotIdx);
  // The result is a reference, so a caller that needs a list which cannot change underneath it
  // takes a copy.
  static const std::vector<int>& _pSlotIdxList();

  static bool HasKey(const std::string& key);
  static bool GetBool(const std::string& key, bool defaultValue);
  static int32_t GetInt(const std::string& key, int32_t defaultValue);
  static int64_t GetLong(const std::string& key, int64_t defaultValue);
  static uint64_t GetULong(const std::string& key, uint64_t defaultValue);
  static float GetFloat(const std::string& key, float defaultValue);
  static double GetDouble(const std::string& key, double defaultValue);
  // Here the default may be none, which lets a caller tell a missing text from an empty one;
  // SetString takes a plain string and cannot be handed none.
  static std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& defaultValue);
  static DateTime GetDateTime(const std::string& key, const DateTime& defaultValue);
  static void SetBool(const std::string& key, bool value);
  static void SetInt(const std::string& key, int32_t value);
  static void SetLong(const std::string& key, int64_t value);
  static void SetULong(const std::string& key, uint64_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetDouble(const std::string& key, double value);
  static void SetString(const std::string& key, const std::string& value);
  static void SetDateTime(const std::string& key, const DateTime& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void SaveCurrentSlot(const DOnLoadSaveResult& onResult = nullptr);

  // Slot 3 gives "slot3". Changing the prefix would leave data stored under the old group names
  // out of reach.
  static std::string SlotGroupId(int slotIdx) { return SLOT_GROUP_ID_PREFIX + std::to_string(slotIdx); }
  static void ResetForTests();

 private:
  static std::shared_ptr<SaveDataGroup> CurrentSlotGroup();
  static std::optional<SaveDataGroup::BackendParams> GetBackendParams(int slotIdx);
  static std::shared_ptr<SaveDataGroup> FindSlotData(int slotIdx);
  static std::shared_ptr<SaveDataGroup> FindOrCreateSlotData(int slotIdx);
  static void RefreshSlotBackend(int slotIdx);
  static void RememberIdx(int slotIdx);
  static void ForgetIdx(int slotIdx);
  static void StoreSlotIdxList();
  static void OnSaveSlot();
  static void OnSaveSlotResult(bool success);
  static void OnSlotLoaded();
};

}  // namespace VeltoEngine::SaveData
