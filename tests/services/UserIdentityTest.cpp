// The installation's user identity and consent, and the sign-in service base.
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/device/SystemInfo.h"
#include "engine/platform/PreferenceStore.h"
#include "persistence/savedata/InstallationUserId.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "services/identity/SignInService.h"
#include "services/identity/UserTrackingFacade.h"
#include "../persistence/PersistenceTestSupport.h"

namespace {

using engine::PreferenceStore;
using VeltoEngine::SignInService;
using VeltoEngine::UserTrackingFacade;
using EUserIDType = UserTrackingFacade::EUserIDType;

// Checks how an installation gets its user id and consent state, and how the sign-in base class
// moves between states. The id is made on first read, then cached and written to preferences under
// UTF_UIDT (its kind) and UTF_UIDC (the id). Crash drops unflushed writes and the caches, so
// whatever is read afterwards must come from storage. FakeService stands in for a platform: it
// holds the callback until a test calls Answer, which lets the tests look at the states in
// between.
class UserIdentityTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
  void TearDown() override {
    // The device override and the tracking state are static and would reach the next test if they
    // were not reset here.
    engine::SystemInfo::Reset();
    UserTrackingFacade::ResetForTests();
    PersistenceTest::TearDown();
  }
  // A new process after a crash: unflushed writes gone, caches empty.
  void Crash() {
    DropUnflushed();
    UserTrackingFacade::ResetForTests();
  }
  // Makes the device look as if it had no machine id. It has to be called before the first read of
  // the user id, because that read chooses the kind and keeps it.
  static void NoMachineId() {
    engine::SystemInfo::Overrides overrides;
    overrides.machineId = "";
    engine::SystemInfo::SetOverrides(overrides);
  }
};

TEST_F(UserIdentityTest, TheDeviceIdIsMadeOnceAndSurvivesACrashRightAfter) {
  engine::SystemInfo::Overrides overrides;
  overrides.machineId = "machine-1";
  engine::SystemInfo::SetOverrides(overrides);
  int changes = 0;
  // Counts changes to show that only the first read makes an id. The second read returns the same
  // value and the count stays at 1.
  UserTrackingFacade::_OnUserIDChanged().Add([&] { ++changes; });
  const std::optional<std::string> first = UserTrackingFacade::_pUserID();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, engine::SystemInfo::deviceUniqueIdentifier());
  EXPECT_EQ(UserTrackingFacade::_pUserID(), first);
  EXPECT_EQ(changes, 1);
  Crash();
  // Kind 3 is the device id. Both keys are still there after unflushed writes were dropped, so
  // making the id also flushed it.
  EXPECT_EQ(PreferenceStore::GetInt("UTF_UIDT", 0), 3);
  EXPECT_EQ(PreferenceStore::GetString("UTF_UIDC"), *first);
}

TEST_F(UserIdentityTest, WithoutADeviceIdAGuidIsMadeAndKept) {
  NoMachineId();
  engine::LogCapture log;
  const std::optional<std::string> guid = UserTrackingFacade::_pUserID();
  ASSERT_TRUE(guid);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "TryGetBrumeDeviceUniqueIDUserID: Unable to get device unique ID"));
  // The form of a random GUID, version 4: the third group starts with 4 and the fourth with 8, 9,
  // a or b, all in lower-case hex.
  EXPECT_TRUE(std::regex_match(*guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_TRUE(UserTrackingFacade::IsValidGuid(*guid));
  EXPECT_FALSE(UserTrackingFacade::IsValidGuid(UserTrackingFacade::EMPTY_GUID));
  Crash();
  // The machine id is still missing, and a new GUID would be different, so an equal value can only
  // come from the preferences.
  EXPECT_EQ(UserTrackingFacade::_pUserID(), guid);
  EXPECT_EQ(UserTrackingFacade::_pUserIDType(), EUserIDType::VELTO_GUID);
}

TEST_F(UserIdentityTest, StoredKindsThatCannotServeGiveNoId) {
  struct Case {
    int kind;
    const char* message;
  };
  // Kind 4, the IDFA, is refused on this platform, and 9 is a kind the code does not know. Neither
  // falls back to making a new id: the read logs an error and gives nothing.
  const Case cases[] = {{4, "[UserTrackingFacade] TryGetiOSIDFAUserID: Can't use IDFA on this platform"},
                        {9, "[UserTrackingFacade] TryGetUserID: Unexpected user ID type: 9"}};
  for (const Case& c : cases) {
    // Clears what the previous case cached, so the next read goes to the kind written below.
    UserTrackingFacade::ResetForTests();
    PreferenceStore::SetInt("UTF_UIDT", c.kind);
    engine::LogCapture log;
    EXPECT_FALSE(UserTrackingFacade::_pUserID());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, c.message));
  }
}

TEST_F(UserIdentityTest, AnAppSpecificIdReplacesAMadeOne) {
  engine::LogCapture log;
  // An empty id is refused and sets nothing: the next read still makes a device id, as the warning
  // further down names that kind.
  UserTrackingFacade::SetAppSpecificUserID(std::string());
  EXPECT_TRUE(log.Contains("SetAppSpecificUserID: Null or empty user ID"));
  UserTrackingFacade::_pUserID();
  // The made id is replaced in spite of the warning. After the crash "abc" is read from storage
  // with kind 1.
  UserTrackingFacade::SetAppSpecificUserID(std::string("abc"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "User ID type already set: BRUME_DEVICE_UID"));
  Crash();
  EXPECT_EQ(UserTrackingFacade::_pUserID(), "abc");
  EXPECT_EQ(PreferenceStore::GetInt("UTF_UIDT", 0), 1);
}

TEST_F(UserIdentityTest, ConsentChangesRaiseOnce) {
  int changes = 0;
  UserTrackingFacade::_OnUserConsentStateChanged().Add([&] { ++changes; });
  EXPECT_FALSE(VeltoEngine::UserConsentStateExtensions::ToBool(UserTrackingFacade::_pUserConsent()));
  UserTrackingFacade::SetUserConsentGiven();
  // The second call changes nothing, so the event is not raised again and the count stays at 1.
  UserTrackingFacade::SetUserConsentGiven();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(UserTrackingFacade::_pIsUserConsentGiven());
  EXPECT_TRUE(UserTrackingFacade::IsUserSubjectToDataProtectionLaw(UserTrackingFacade::EDataProtectionLaw::GDPR));
  EXPECT_FALSE(UserTrackingFacade::IsUserSubjectToDataProtectionLaw(UserTrackingFacade::EDataProtectionLaw::CCPA));
}

TEST_F(UserIdentityTest, TheSaveDataReadsTheInstallationUser) {
  // Whichever side is asked first makes the id, and the other must return that same one.
  EXPECT_EQ(VeltoEngine::SaveData::GetInstallationUserId(), UserTrackingFacade::_pUserID());
}

// A service whose platform answers when the test says so.
class FakeService : public SignInService {
 public:
  bool signedIn = false;
  int features = SIGN_OUT;
  std::vector<bool> signInCalls;
  DOnResult pending;
  void Answer(bool nowSignedIn) {
    signedIn = nowSignedIn;
    // The callback is moved out and `pending` cleared before the call, because the callback may
    // start the next request. After Initialize it can lead straight to _SignIn, which stores a new
    // `pending`; clearing afterwards would wipe it. `signedIn` is set first so that the callback
    // sees the new state. A request must be pending when this is called.
    auto callback = std::move(pending);
    pending = nullptr;
    callback();
  }
  std::string _pServiceName() override { return "Game Platform"; }
  std::string _pServiceShortName() override { return "GP"; }
  int _pFeatures() override { return features; }
  bool _pIsSignedIn() override { return signedIn; }
  std::optional<std::string> _pUserId() override { return signedIn ? std::optional<std::string>("p1") : std::nullopt; }
  std::optional<std::string> _pUserName() override { return std::nullopt; }
  void GetUserImage(const DOnUserImage& onResult) override { onResult(nullptr); }
  std::string Tag() { return LOG_TAG(); }

 protected:
  void _Initialize(const DOnResult& onResult) override { pending = onResult; }
  void _SignIn(bool isAutoSignIn, const DOnResult& onResult) override {
    // Records whether the base asked for an automatic sign-in (true) or passed on a caller's
    // request (false).
    signInCalls.push_back(isAutoSignIn);
    pending = onResult;
  }
  void _SignOut() override { signedIn = false; }
};

TEST_F(UserIdentityTest, SignInStateMachineAndTheSavedFlag) {
  {
    FakeService service;
    EXPECT_EQ(service.Tag(), "[SignInService( GP)] ");
    int done = 0;
    service.Initialize([&] { ++done; });
    service.Answer(false);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(service.signInCalls.empty());  // no saved flag: no sign-in
    service.SignIn(false, [&] { ++done; });
    EXPECT_TRUE(service._pIsBusy());
    engine::LogCapture log;
    service.SignIn(false, [&] { ++done; });  // refused, answered at once
    // The refused call was answered, while the first sign-in is still waiting; its answer below
    // brings the count to 3.
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(log.Contains("SignIn: Unexpected sign in state:SIGNING_IN"));
    service.Answer(true);
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(service._pCanSignOut());
    // Signing out needs both a signed-in user and the SIGN_OUT feature. Taking the feature away is
    // enough to turn the answer to false.
    service.features = 0;
    EXPECT_FALSE(service._pCanSignOut());
    VeltoEngine::SaveData::SaveDataFacade::Save();
  }
  EXPECT_TRUE(VeltoEngine::SaveData::SaveDataFacade::HasKey("SIGNED_IN_GP"));
  // A fresh object plays the next start of the app. With the saved flag present, the platform's
  // "not signed in" leads to an automatic sign-in, and the caller of Initialize hears nothing
  // until that is answered too.
  FakeService next;
  bool done = false;
  next.Initialize([&] { done = true; });
  next.Answer(false);
  EXPECT_EQ(next.signInCalls, (std::vector<bool>{true}));  // signs in by itself
  EXPECT_FALSE(done);
  next.Answer(true);
  EXPECT_TRUE(done);
}

}  // namespace
