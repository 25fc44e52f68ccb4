// The social-network facade over the SDK stand-in.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/sdk/SocialSdk.h"
#include "services/identity/UserTrackingFacade.h"
#include "services/social/FacebookFacade.h"
#include "../persistence/PersistenceTestSupport.h"

namespace {

using engine::SdkDelivery;
using engine::SdkValue;
using engine::SocialSdk;
using VeltoEngine::EInitializeType;
using VeltoEngine::FacebookFacade;
using VeltoEngine::UserTrackingFacade;

// The facades and the scripted SDK are reached through static calls, so their state outlives a
// single test; set-up and tear-down bracket each test to keep one test's instance, consent or
// token out of the next.
class FacebookFacadeTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
  void TearDown() override {
    FacebookFacade::ResetForTests();
    UserTrackingFacade::ResetForTests();
    PersistenceTest::TearDown();
  }
  // With an AWAKE type and an immediate SDK answer, all set-up has already run when this returns,
  // so tests can check the recorded calls without running a frame.
  FacebookFacade* MakeFacade(EInitializeType type, bool initTracking = false) {
    // Fields are set before the facade wakes, as scene data would set them.
    engine::GameObject* object = engine::GameObject::Create("Social");
    object->SetActive(false);
    auto* facade = object->AddComponent<FacebookFacade>();
    facade->_initType = type;
    facade->_initAdvertiserTrackingEnabled = initTracking;
    object->SetActive(true);
    return facade;
  }
  // Kinds are kept in call order, so comparing the whole list also catches an extra, missing or
  // reordered SDK call.
  static std::vector<std::string> Kinds() {
    std::vector<std::string> out;
    for (const auto& c : SocialSdk::Get().recorder().calls()) out.push_back(c.kind);
    return out;
  }
  static std::vector<bool> TrackingFlags() {
    std::vector<bool> out;
    // A recorded call without a bool first argument throws here, rather than passing for a false
    // flag.
    for (const auto& c : SocialSdk::Get().recorder().CallsOf("SetAdvertiserTrackingEnabled"))
      out.push_back(std::get<bool>(c.args.at(0)));
    return out;
  }
  // A logged-in facade with graph answers scripted in place.
  void LoggedIn() {
    // Answers must be scripted before ManualInitialize, which uses them at once. Immediate
    // delivery lets later calls finish before they return. No login happens here: "token-1" is
    // only what a test's own Login call will receive.
    SocialSdk::Get().ScriptCallbackDelivery(SdkDelivery::Immediate());
    SocialSdk::Get().ScriptInit(SdkDelivery::Immediate(), true);
    SocialSdk::Get().ScriptLogin({true, false, "", "token-1"});
    FacebookFacade::ManualInitialize(nullptr);
  }
};

TEST_F(FacebookFacadeTest, AsAStartUpJobItFinishesOnlyAfterTheSdkAndTrackingSetUp) {
  // The two-frame delay leaves a gap in which the job can be seen still INITIALISING; the three
  // frames run below outlast it.
  SocialSdk::Get().ScriptInit(SdkDelivery::AfterFrames(2), true);
  FacebookFacade* facade = MakeFacade(EInitializeType::INIT_FACADE, true);
  Frame();
  // Neither waking nor a frame starts an INIT_FACADE facade; it waits for OnStartInitialising.
  EXPECT_TRUE(Kinds().empty());
  facade->OnStartInitialising();
  EXPECT_EQ(facade->OnUpdateInitialising(), InitialisationState::INITIALISING);
  Frames(3);
  EXPECT_EQ(facade->OnUpdateInitialising(), InitialisationState::FINISHED);
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Init", "ActivateApp", "SetAdvertiserTrackingEnabled"}));
  EXPECT_EQ(TrackingFlags(), (std::vector<bool>{true}));
  EXPECT_TRUE(facade->gameObject()->IsKeptAcrossLoads());
}

TEST_F(FacebookFacadeTest, StartTypeInitialisesAtTheFirstFrameAndRefreshesALoggedInToken) {
  // The existing session is what adds RefreshCurrentAccessToken to the expected calls; the test
  // above scripts none and expects no refresh.
  SocialSdk::Get().ScriptSession(std::string("old"));
  FacebookFacade* facade = MakeFacade(EInitializeType::START);
  EXPECT_TRUE(Kinds().empty());
  facade->OnStartInitialising();
  // The job reports FINISHED before any frame has run, so a START facade does not hold up
  // start-up.
  EXPECT_EQ(facade->OnUpdateInitialising(), InitialisationState::FINISHED);
  Frames(4);
  // The tracking call is expected although initTracking is false here, so that field does not
  // switch the call off.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Init", "ActivateApp", "RefreshCurrentAccessToken",
                                               "SetAdvertiserTrackingEnabled"}));
}

TEST_F(FacebookFacadeTest, TheTrackingFlagFollowsConsent) {
  SocialSdk::Get().ScriptInit(SdkDelivery::Immediate(), false);
  MakeFacade(EInitializeType::AWAKE, true);
  // A failed SDK start still sets the flag; undetermined consent sends the default.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Init", "SetAdvertiserTrackingEnabled"}));
  UserTrackingFacade::SetUserConsentGiven();
  UserTrackingFacade::SetUserConsentDenied();
  // The first true is the default sent at wake; giving consent then sends true and denying it
  // sends false, one call for each change.
  EXPECT_EQ(TrackingFlags(), (std::vector<bool>{true, true, false}));
}

TEST_F(FacebookFacadeTest, DeterminedConsentOverridesTheDefaultFlag) {
  // Consent is settled before the facade exists, so the single flag sent is false even though the
  // default is true.
  UserTrackingFacade::SetUserConsentDenied();
  SocialSdk::Get().ScriptInit(SdkDelivery::Immediate(), true);
  MakeFacade(EInitializeType::AWAKE, true);
  EXPECT_EQ(TrackingFlags(), (std::vector<bool>{false}));
}

TEST_F(FacebookFacadeTest, ASecondFacadeRemovesItselfAndManualInitIsRefusedForOtherTypes) {
  FacebookFacade* first = MakeFacade(EInitializeType::INIT_FACADE);
  engine::GameObject* other = engine::GameObject::Create("Other");
  // This object was never made inactive, so the component wakes inside AddComponent and the error
  // is already logged on the next line.
  other->AddComponent<FacebookFacade>();
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[FacebookFacade] Singleton instance already exists"));
  EXPECT_EQ(FacebookFacade::_pInstance(), first);
  bool completed = false;
  FacebookFacade::ManualInitialize([&] { completed = true; });
  // A refused initialisation still runs its callback, so a caller waiting on it is not left
  // hanging.
  EXPECT_TRUE(completed);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[FacebookFacade] ManualInitialize: Invalid manual init"));
  EXPECT_EQ(FacebookFacade::_pBackend(), nullptr);
}

TEST_F(FacebookFacadeTest, LoginRefreshesProfileThenFriends) {
  LoggedIn();
  // The answer leaves out "email", so the GetUserInfo call below must return its fallback, "none".
  SocialSdk::Get().ScriptGraphResponse("me?fields=id,name,first_name,last_name,email",
                                       {"", R"({"id":"7","name":"Ann A","first_name":"Ann","last_name":"A"})"});
  // The entry with an empty id is skipped: ids "8", "" and "9" become "8,9", with no empty field
  // between the commas.
  SocialSdk::Get().ScriptGraphResponse("me/friends", {"", R"({"data":[{"id":"8"},{"id":""},{"id":"9"}]})"});
  bool done = false;
  FacebookFacade::Login([&] { done = true; }, true, true);
  EXPECT_TRUE(done);
  EXPECT_EQ(FacebookFacade::_pAccessToken(), "token-1");
  EXPECT_EQ(FacebookFacade::_pUserId(), "7");
  EXPECT_EQ(FacebookFacade::_pUserName(), "Ann A");
  EXPECT_EQ(FacebookFacade::GetUserInfo("email", "none"), "none");
  EXPECT_EQ(FacebookFacade::_pFriendsListCsv(), "8,9");
  const auto graph = SocialSdk::Get().recorder().CallsOf("GraphGet");
  ASSERT_EQ(graph.size(), 2u);
  EXPECT_EQ(graph[0].name, "me?fields=id,name,first_name,last_name,email");
  EXPECT_EQ(graph[1].name, "me/friends");
}

TEST_F(FacebookFacadeTest, PublishPermissionsAskForPublishLogin) {
  FacebookFacade* facade = MakeFacade(EInitializeType::MANUAL);
  // One publish permission is enough to send the whole login down the publish route, even with
  // "email" beside it.
  facade->_extendedPermissions = {"email", "publish_actions"};
  LoggedIn();
  FacebookFacade::Login(nullptr, false, false);
  EXPECT_EQ(SocialSdk::Get().recorder().CallsOf("LogInWithPublishPermissions").size(), 1u);
  SocialSdk::Get().ScriptLogin({false, true, "", ""});
  facade->_extendedPermissions = {"email"};
  FacebookFacade::Login(nullptr, false, false);
  // The count covers the whole test, so 1 also proves that the first login made no read-permission
  // call.
  EXPECT_EQ(SocialSdk::Get().recorder().CallsOf("LogInWithReadPermissions").size(), 1u);
}

TEST_F(FacebookFacadeTest, BadGraphAnswersAreLoggedAndStoreNothing) {
  LoggedIn();
  struct Case {
    const char* what;
    engine::SocialGraphResult friends;
    const char* message;
    bool stored;
  };
  // The failing cases come first, while no list is stored yet, so an invalid list there means that
  // nothing was kept. An answer without "data" is no error: it still counts as a valid list.
  const std::vector<Case> cases = {
      {"error", {"no network", ""}, "no network", false},
      {"not json", {"", "{oops"}, "Malformed graph response", false},
      {"no list", {"", R"({"x":1})"}, "", true},
      {"good list", {"", R"({"data":[{"id":"4"}]})"}, "", true},
  };
  for (const Case& c : cases) {
    // Cleared each round so that a message from an earlier case cannot satisfy this one.
    log().Clear();
    SocialSdk::Get().ScriptGraphResponse("me/friends", c.friends);
    bool done = false;
    FacebookFacade::RefreshFriends([&] { done = true; });
    EXPECT_TRUE(done) << c.what;
    EXPECT_EQ(FacebookFacade::_pIsFriendsListValid(), c.stored) << c.what;
    if (*c.message) {
      EXPECT_TRUE(log().Contains(c.message)) << c.what;
    }
  }
  // This parses as JSON but is an array, not an object, and must be rejected like unreadable text.
  SocialSdk::Get().ScriptGraphResponse("me?fields=id,name,first_name,last_name,email", {"", "[1,2]"});
  FacebookFacade::RefreshUserInfo(nullptr);
  EXPECT_FALSE(FacebookFacade::_pIsUserInfoValid());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Malformed graph response"));
}

TEST_F(FacebookFacadeTest, WithoutABackEndEveryCallStillCallsBack) {
  int calls = 0;
  std::vector<bool> results;
  // Both refreshes are asked for, yet the callback must run just once: the total of 3 is one each
  // for Login, RefreshUserInfo and RefreshFriends.
  FacebookFacade::Login([&] { ++calls; }, true, true);
  FacebookFacade::RefreshUserInfo([&] { ++calls; });
  FacebookFacade::RefreshFriends([&] { ++calls; });
  FacebookFacade::Share("n", "c", "s", "u", "i", [&](bool ok) { results.push_back(ok); });
  FacebookFacade::Invite("t", "m", [&](bool ok) { results.push_back(ok); });
  EXPECT_EQ(calls, 3);
  // Share and Invite report failure through their callbacks, before returning, rather than staying
  // silent.
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  EXPECT_TRUE(log().Contains("Initialise Facebook facade before sharing."));
  EXPECT_TRUE(log().Contains("Initialise Facebook facade before inviting."));
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[FacebookFacade] No backend"));
}

}  // namespace
