// The remote-save backend base: queued remote work, the local copy and the
// current user.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/InstallationUserId.h"
#include "persistence/savedata/SaveDataBackend_RemoteSaveSerializedBase.h"
#include "PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::IReadOnlySignInService;
using Remote = VeltoEngine::SaveData::SaveDataBackend_RemoteSaveSerializedBase;

class FakeSignIn : public IReadOnlySignInService {
 public:
  std::optional<std::string> user;
  void Set(std::optional<std::string> newUser) {
    user = std::move(newUser);
    _changed.Raise();
  }
  std::string _pServiceName() override { return "Fake"; }
  bool _pIsSignedIn() override { return user.has_value(); }
  std::optional<std::string> _pUserId() override { return user; }
  void AddOnSignInStateChanged(const Handler& h) override { _changed.Add(h); }
  void RemoveOnSignInStateChanged(const Handler& h) override { _changed.Remove(h); }

 private:
  engine::Event<> _changed;
};

// A remote store whose operations finish when the test says so.
class FakeRemote : public Remote {
 public:
  using Remote::Remote;
  std::vector<std::string> sent;
  int loadsStarted = 0;
  std::optional<std::string> remoteText;
  void FinishSave(bool ok) {
    auto callback = std::move(_save);
    _save = nullptr;
    callback(ok);
  }
  void FinishLoad(bool ok) {
    auto callback = std::move(_load);
    _load = nullptr;
    callback(ok, remoteText);
  }
  bool SaveRunning() const { return static_cast<bool>(_save); }
  bool LoadRunning() const { return static_cast<bool>(_load); }
  int clears = 0;

 protected:
  void RemoteSaveImpl(const std::string& text, const DOnRemoteSaveImplResult& onResult) override {
    sent.push_back(text);
    _save = onResult;
  }
  void RemoteLoadImpl(const DOnRemoteLoadImplResult& onResult) override {
    ++loadsStarted;
    _load = onResult;
  }
  void OnClearCache() override { ++clears; }

 private:
  DOnRemoteSaveImplResult _save;
  DOnRemoteLoadImplResult _load;
};

class RemoteSaveBackendTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    // Without a sign-in service the installation's identifier owns the data.
    VeltoEngine::SaveData::SetInstallationUserIdSource([] { return std::optional<std::string>("installation"); });
  }
  void TearDown() override {
    VeltoEngine::SaveData::SetInstallationUserIdSource(nullptr);
    PersistenceTest::TearDown();
  }
  static std::shared_ptr<FakeSignIn> SignedIn(std::optional<std::string> user) {
    auto signIn = std::make_shared<FakeSignIn>();
    signIn->user = std::move(user);
    return signIn;
  }
  std::vector<std::string> results;
  VeltoEngine::DOnLoadSaveResult Note(const std::string& name) {
    return [this, name](bool ok) { results.push_back(name + (ok ? ":ok" : ":fail")); };
  }
};

TEST_F(RemoteSaveBackendTest, SavesWhileOneRunsSendOnlyTheLatestAndAllHearItsResult) {
  FakeRemote remote("r", nullptr, false);
  remote.SetInt("v", 1);
  remote.Save(Note("s1"));
  for (int v : {2, 3, 4}) {
    remote.SetInt("v", v);
    remote.Save(Note("s" + std::to_string(v)));
  }
  remote.FinishSave(true);
  EXPECT_TRUE(results.empty());  // the first save's callback waits with the next
  ASSERT_EQ(remote.sent.size(), 2u);
  EXPECT_EQ(remote.sent[1], "SaveDataBuffer:SIMPLE:v=INT~4");
  remote.FinishSave(true);
  EXPECT_EQ(results, (std::vector<std::string>{"s1:ok", "s2:ok", "s3:ok", "s4:ok"}));
}

TEST_F(RemoteSaveBackendTest, LoadsJoinAndWaitBehindSaves) {
  FakeRemote remote("r", nullptr, false);
  remote.remoteText = "SaveDataBuffer:SIMPLE:k=STRING~x";
  remote.Load(Note("l1"));
  remote.Load(Note("l2"));
  EXPECT_EQ(remote.loadsStarted, 1);
  remote.FinishLoad(true);
  EXPECT_EQ(results, (std::vector<std::string>{"l1:ok", "l2:ok"}));
  EXPECT_EQ(remote.GetString("k", std::nullopt), "x");

  results.clear();
  remote.Save(Note("s1"));
  remote.Load(Note("l3"));
  remote.Save(Note("s2"));
  remote.FinishSave(true);  // the second save runs next, then the load
  EXPECT_TRUE(remote.SaveRunning());
  remote.FinishSave(true);
  EXPECT_TRUE(remote.LoadRunning());
  remote.remoteText = std::nullopt;  // a null text empties the buffer
  remote.FinishLoad(true);
  EXPECT_EQ(results, (std::vector<std::string>{"s1:ok", "s2:ok", "l3:ok"}));
  EXPECT_FALSE(remote.HasKey("k"));
}

// A failed remote save is a failure for the group, even with the copy kept
// locally; a failed remote load restores that copy and counts as loaded.
TEST_F(RemoteSaveBackendTest, FailuresAreReportedAndTheLocalCopyStandsInForLoads) {
  FakeRemote remote("my.backend", nullptr, true);
  remote.SetString("progress", "level 7");
  remote.Save(Note("save"));
  remote.FinishSave(false);
  EXPECT_EQ(results, (std::vector<std::string>{"save:fail"}));
  EXPECT_EQ(remote._pLastSaveResult(), Remote::ELoadSaveResult::SUCCESS_LOCAL);
  DropUnflushed();
  EXPECT_EQ(PreferenceStore::GetString("SDBRSSLC_my_backend"), "SaveDataBuffer:SIMPLE:progress=STRING~level+7");

  remote.SetString("progress", "changed");
  remote.Load(Note("load"));
  remote.FinishLoad(false);
  EXPECT_EQ(results.back(), "load:ok");
  EXPECT_EQ(remote.GetString("progress", std::nullopt), "level 7");

  FakeRemote noCopy("other", nullptr, false);
  noCopy.Load(Note("bare"));
  noCopy.FinishLoad(false);
  EXPECT_EQ(results.back(), "bare:fail");
}

// The signed-in user's copy from the last run survives the start-up, when
// the backend first learns who is signed in; another user's does not.
TEST_F(RemoteSaveBackendTest, TheLocalCopyOfTheSignedInUserSurvivesARestart) {
  auto signIn = SignedIn("alice");
  {
    FakeRemote remote("cloud", signIn, true);
    remote.SetInt("coins", 40);
    remote.Save(Note("save"));
    remote.FinishSave(false);
  }
  Restart();
  {
    FakeRemote remote("cloud", signIn, true);
    remote.Load(Note("load"));  // offline: the remote load fails
    remote.FinishLoad(false);
    EXPECT_EQ(results.back(), "load:ok");
    EXPECT_EQ(remote.GetInt("coins", 0), 40);
  }
  signIn->user = "bob";
  FakeRemote remote("cloud", signIn, true);
  EXPECT_EQ(remote.GetInt("coins", 0), 0);
  EXPECT_FALSE(PreferenceStore::HasKey("SDBRSSLC_cloud"));
  remote.Load(Note("bob"));  // offline, without a copy of his own: empty, locally
  remote.FinishLoad(false);
  EXPECT_EQ(results.back(), "bob:ok");
  EXPECT_EQ(remote._pLastLoadResult(), Remote::ELoadSaveResult::SUCCESS_LOCAL);
  EXPECT_EQ(remote.GetInt("coins", 0), 0);
}

// Signed out, a load waits for the sign-in; a save is refused (nobody owns
// the buffer) and nothing of it is sent later. Once signed in, what is sent
// is the signed-in user's data.
TEST_F(RemoteSaveBackendTest, SignedOutWorkWaitsAndRunsWhenAUserSignsIn) {
  auto signIn = SignedIn(std::nullopt);
  FakeRemote remote("cloud", signIn, false);
  EXPECT_FALSE(remote._pIsAccessible());
  remote.SetInt("x", 1);
  remote.Load(Note("load"));
  remote.Save(Note("save"));
  EXPECT_EQ(results, (std::vector<std::string>{"save:fail"}));
  EXPECT_EQ(remote.GetInt("x", 0), 1);  // the refused save keeps the buffer
  EXPECT_EQ(remote.loadsStarted, 0);
  const int clearsBefore = remote.clears;
  signIn->Set("carol");  // the user changes: the buffer empties, the load goes out
  EXPECT_EQ(remote.clears, clearsBefore + 1);
  EXPECT_TRUE(remote.LoadRunning());
  remote.remoteText = "SaveDataBuffer:SIMPLE:x=INT~5";
  remote.FinishLoad(true);
  EXPECT_TRUE(remote.sent.empty());
  EXPECT_EQ(results.back(), "load:ok");
  remote.SetInt("x", 6);
  remote.Save(Note("carol"));
  ASSERT_EQ(remote.sent.size(), 1u);
  EXPECT_EQ(remote.sent[0], "SaveDataBuffer:SIMPLE:x=INT~6");
  remote.FinishSave(true);
  EXPECT_EQ(results.back(), "carol:ok");
}

// A user whose 40 coins were loaded signs out, a save runs, she signs in
// again: nothing empty replaces her remote save or her local copy, and after
// a restart an offline load still gives her 40 coins.
TEST_F(RemoteSaveBackendTest, ASaveWhileSignedOutLosesNothingAcrossARestart) {
  auto signIn = SignedIn("alice");
  const std::string coins40 = "SaveDataBuffer:SIMPLE:coins=INT~40";
  {
    FakeRemote remote("cloud", signIn, true);
    remote.remoteText = coins40;
    remote.Load(Note("load"));
    remote.FinishLoad(true);
    ASSERT_EQ(remote.GetInt("coins", 0), 40);
    remote.Save(Note("save"));
    remote.FinishSave(false);  // offline: only the local copy holds it
    signIn->Set(std::nullopt);
    remote.Save(Note("signed out"));
    EXPECT_EQ(results.back(), "signed out:fail");
    signIn->Set("alice");
    EXPECT_EQ(remote.sent, (std::vector<std::string>{coins40}));
  }
  Restart();
  DropUnflushed();
  EXPECT_EQ(PreferenceStore::GetString("SDBRSSLC_cloud"), coins40);
  FakeRemote remote("cloud", signIn, true);
  remote.Load(Note("offline"));
  remote.FinishLoad(false);
  EXPECT_EQ(results.back(), "offline:ok");
  EXPECT_EQ(remote.GetInt("coins", 0), 40);
}

// A save waiting behind a running one when the user changes belongs to the
// previous user: it is dropped and its callback hears a failure, while the
// running save completes for the callbacks given for it.
TEST_F(RemoteSaveBackendTest, AWaitingSaveIsDroppedWhenTheUserChanges) {
  auto signIn = SignedIn("alice");
  FakeRemote remote("cloud", signIn, false);
  remote.SetInt("coins", 40);
  remote.Save(Note("first"));
  remote.SetInt("coins", 41);
  remote.Save(Note("waiting"));
  signIn->Set("bob");
  EXPECT_EQ(results, (std::vector<std::string>{"waiting:fail"}));
  remote.FinishSave(true);
  EXPECT_EQ(results, (std::vector<std::string>{"waiting:fail", "first:ok"}));
  EXPECT_EQ(remote.sent, (std::vector<std::string>{"SaveDataBuffer:SIMPLE:coins=INT~40"}));
  EXPECT_FALSE(remote.SaveRunning());
  EXPECT_EQ(remote.GetInt("coins", 0), 0);  // bob starts empty
}

// A fresh install offline with the local copy on: the load succeeds locally
// with an empty buffer, so the group over it takes writes; they are kept
// locally and read back offline after a restart.
TEST_F(RemoteSaveBackendTest, AFreshInstallOfflineLoadsEmptyAndKeepsItsWrites) {
  Frame();
  using Params = VeltoEngine::SaveData::SaveDataGroup::BackendParams;
  {
    auto remote = std::make_shared<FakeRemote>("cloud", nullptr, true);
    auto group = VeltoEngine::SaveData::SaveDataFacade::CreateSaveDataGroup(
        "cloud", Params::NonDefaultBackend(remote, true), nullptr);
    ASSERT_TRUE(remote->LoadRunning());
    remote->FinishLoad(false);
    EXPECT_EQ(remote->_pLastLoadResult(), Remote::ELoadSaveResult::SUCCESS_LOCAL);
    EXPECT_TRUE(group->_pHasLoaded());
    EXPECT_TRUE(group->SetInt("coins", 7));
    VeltoEngine::SaveData::SaveDataFacade::Save();
    ASSERT_TRUE(remote->SaveRunning());
    remote->FinishSave(false);
    VeltoEngine::SaveData::SaveDataFacade::DeleteSaveDataGroup("cloud");
  }
  Restart();
  Frame();
  auto remote = std::make_shared<FakeRemote>("cloud", nullptr, true);
  auto group = VeltoEngine::SaveData::SaveDataFacade::CreateSaveDataGroup(
      "cloud", Params::NonDefaultBackend(remote, true), nullptr);
  remote->FinishLoad(false);
  EXPECT_EQ(group->GetInt("coins", 0), 7);
}

TEST_F(RemoteSaveBackendTest, WithoutAServiceTheInstallationUserOwnsTheData) {
  std::optional<std::string> installationUser = "u1";
  VeltoEngine::SaveData::SetInstallationUserIdSource([&] { return installationUser; });
  FakeRemote remote("r", nullptr, false);
  remote.SetInt("x", 1);
  EXPECT_EQ(remote.GetInt("x", 0), 1);
  installationUser = "u2";
  EXPECT_EQ(remote.GetInt("x", 0), 0);
  EXPECT_THROW(remote.AddOnAccessibleStateChanged({}), std::logic_error);
}

}  // namespace
