#pragma once

#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Initialisers.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/testing/EngineTest.h"
#include "persistence/savedata/ISaveDataBackend.h"
#include "persistence/lifecycle/AppOpenCloseEvents.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "persistence/time/InternetTime.h"
#include "persistence/time/SafeTimer.h"

namespace persistence_test {

// A port on loopback where nothing listens: a clock made on demand fails
// its sync at once instead of reaching out to the network.
inline constexpr const char* NO_SERVER_URL = "http://127.0.0.1:9/";

// Engine fixture with the persistent data folder in the test's fresh
// folder, a manual clock of our own (so it survives an in-process restart),
// and the load-time start available as one call.
class PersistenceTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrepareProcess();
  }

  // Handlers that tests hang on static events capture the test's locals:
  // the persistence statics go before teardown would raise a last close.
  void TearDown() override {
    VeltoEngine::SaveData::SaveDataFacade::ResetForTests();
    VeltoEngine::AppOpenCloseEvents::ResetForTests();
    VeltoEngine::SafeTimer::ResetForTests();
    EngineTest::TearDown();
  }

  void PrepareProcess() {
    engine::Time::SetClock(_clock);
    engine::Paths::SetPersistentDataPath(dataFolder().string());
    VeltoEngine::InternetTime::SetDefaultTimeServerUrl(NO_SERVER_URL);
  }

  // What the player does before the first frame: the load-time initialisers.
  static void StartUp() {
    engine::Initialisers::RunPhase(engine::InitPhase::SubsystemRegistration);
    engine::Initialisers::RunPhase(engine::InitPhase::AfterAssembliesLoaded);
    engine::Initialisers::RunPhase(engine::InitPhase::BeforeSceneLoad);
  }

  // A clean stop and a new run in the same folder: the quit notifications,
  // teardown, then the load-time start again.
  void Restart() {
    engine::Application::NotifyQuit();
    engine::ResetEngine();
    PrepareProcess();
    StartUp();
  }

  // The store as a new process would find it after a crash: memory gone
  // (unflushed changes dropped), the file reopened.
  static void DropUnflushed() { engine::PreferenceStore::ResetForTests(); }

  void Frame(double seconds = 1.0 / 60.0) {
    _clock->Advance(seconds);
    engine::Runtime::Get().RunFrame();
  }
  void Frames(int count, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) Frame(seconds);
  }

  std::string StorePath() const { return (dataFolder() / engine::PreferenceStore::FILE_NAME).string(); }

  std::shared_ptr<engine::ManualClock> _clock = std::make_shared<engine::ManualClock>();
};

// Another program holding the write lock of the store's file: every flush
// fails while it lives.
class BlockingWriter {
 public:
  explicit BlockingWriter(const std::string& path) {
    if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot lock " + path);
  }
  ~BlockingWriter() {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(_db);
  }
  BlockingWriter(const BlockingWriter&) = delete;
  BlockingWriter& operator=(const BlockingWriter&) = delete;

 private:
  sqlite3* _db = nullptr;
};

// An in-memory backend that records what happens to it, can answer later
// than the call, can fail, and can be inaccessible.
class MemoryBackend : public VeltoEngine::ISaveDataBackend {
 public:
  explicit MemoryBackend(std::string id = "Memory", std::vector<std::string>* trace = nullptr)
      : _id(std::move(id)), _trace(trace) {}

  std::map<std::string, std::string> values;  // every value as text, typed by a prefix
  bool failLoad = false;
  bool failSave = false;
  bool deferred = false;  // results wait for Complete()
  bool accessible = true;
  int loads = 0, saves = 0;
  std::vector<VeltoEngine::DOnLoadSaveResult> pending;

  void SetAccessible(bool value) {
    accessible = value;
    _accessibleChanged.Raise();
  }
  void Complete() {
    auto taken = std::move(pending);
    pending.clear();
    for (auto& callback : taken) callback(true);
  }
  size_t AccessibleSubscribers() const { return _accessibleChanged.Count(); }

  std::string _pSaveDataBackendId() const override { return _id; }
  bool _pIsAccessible() const override { return accessible; }
  void AddOnAccessibleStateChanged(const AccessibleStateHandler& h) override { _accessibleChanged.Add(h); }
  void RemoveOnAccessibleStateChanged(const AccessibleStateHandler& h) override { _accessibleChanged.Remove(h); }

  bool HasKey(const std::string& key) override { return values.contains(key); }
  bool GetBool(const std::string& key, bool d) override { return Get(key, "b:", d ? "1" : "0") == "1"; }
  int32_t GetInt(const std::string& key, int32_t d) override {
    return static_cast<int32_t>(std::stol(Get(key, "i:", std::to_string(d))));
  }
  int64_t GetLong(const std::string& key, int64_t d) override { return std::stoll(Get(key, "l:", std::to_string(d))); }
  uint64_t GetULong(const std::string& key, uint64_t d) override {
    return std::stoull(Get(key, "u:", std::to_string(d)));
  }
  float GetFloat(const std::string& key, float d) override {
    auto it = values.find(key);
    return it != values.end() && it->second.starts_with("f:") ? _floats[key] : d;
  }
  double GetDouble(const std::string& key, double d) override {
    auto it = values.find(key);
    return it != values.end() && it->second.starts_with("d:") ? _doubles[key] : d;
  }
  std::optional<std::string> GetString(const std::string& key, const std::optional<std::string>& d) override {
    auto it = values.find(key);
    if (it == values.end() || !it->second.starts_with("s:")) return d;
    return it->second.substr(2);
  }
  void SetBool(const std::string& key, bool v) override { values[key] = std::string("b:") + (v ? "1" : "0"); }
  void SetInt(const std::string& key, int32_t v) override { values[key] = "i:" + std::to_string(v); }
  void SetLong(const std::string& key, int64_t v) override { values[key] = "l:" + std::to_string(v); }
  void SetULong(const std::string& key, uint64_t v) override { values[key] = "u:" + std::to_string(v); }
  void SetFloat(const std::string& key, float v) override {
    values[key] = "f:";
    _floats[key] = v;
  }
  void SetDouble(const std::string& key, double v) override {
    values[key] = "d:";
    _doubles[key] = v;
  }
  void SetString(const std::string& key, const std::string& v) override { values[key] = "s:" + v; }
  void DeleteKey(const std::string& key) override { values.erase(key); }
  void Load(const VeltoEngine::DOnLoadSaveResult& onResult) override {
    ++loads;
    Record("load");
    Answer(!failLoad, onResult);
  }
  void Save(const VeltoEngine::DOnLoadSaveResult& onResult) override {
    ++saves;
    Record("save");
    Answer(!failSave, onResult);
  }

 private:
  std::string Get(const std::string& key, const char* prefix, const std::string& d) {
    auto it = values.find(key);
    return it != values.end() && it->second.starts_with(prefix) ? it->second.substr(2) : d;
  }
  void Record(const std::string& what) {
    if (_trace) _trace->push_back(_id + "." + what);
  }
  void Answer(bool success, const VeltoEngine::DOnLoadSaveResult& onResult) {
    if (!onResult) return;
    if (deferred && success)
      pending.push_back(onResult);
    else
      onResult(success);
  }

  std::string _id;
  std::vector<std::string>* _trace;
  std::map<std::string, float> _floats;
  std::map<std::string, double> _doubles;
  engine::Event<> _accessibleChanged;
};

}  // namespace persistence_test
