/*
 * Checks the scripted analytics and social SDKs that record calls instead of needing a real
 * service. Calls go in through Get(), and the recorder keeps the kind, name, arguments, frame and
 * consent flag of each, which the tests compare with literal values. Social results also travel
 * back: a Script method sets the outcome and its delivery time, the request queues a callback, and
 * stepping frames delivers it unless delivery is immediate or never. Scripts therefore have to be
 * set before the request they shape. Both SDKs are shared state, which the engine reset returns to
 * a fresh start.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/core/Time.h"
#include "engine/sdk/MobileAnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::MobileAnalyticsSdk;
using engine::SdkCall;
using engine::SdkDelivery;
using engine::SdkValue;
using engine::SocialGraphResult;
using engine::SocialLoginResult;
using engine::SocialSdk;
using engine::Time;
using Params = std::map<std::string, std::string>;
using Status = MobileAnalyticsSdk::EProgressionStatus;

class SdkStandInTest : public engine::testing::EngineTest {};

// ---- Mobile analytics ----------------------------------------------------

TEST_F(SdkStandInTest, AnalyticsRecordsEachOverloadWithItsArgumentsInOrder) {
  MobileAnalyticsSdk& sdk = MobileAnalyticsSdk::Get();
  EXPECT_FALSE(sdk.IsInitialized());
  sdk.Initialize();
  EXPECT_TRUE(sdk.IsInitialized());

  sdk.NewCustomEvent("Plain");
  sdk.NewCustomEvent("LevelComplete", std::string("LevelNum=3;"));
  sdk.NewCustomEvent("Empty", std::string());
  sdk.NewCustomEvent("Score", 2.5f);
  sdk.NewProgressionEvent(Status::STARTED, "World", "1");
  sdk.NewProgressionEvent(Status::COMPLETED, "World", "2", std::string("fast"));
  sdk.NewProgressionEvent(Status::FAILED, "World", "3", 0.25f);
  sdk.SetCustomUserAttribute("literal", "text");  // must stay text, not turn into a bool
  sdk.SetCustomUserAttribute("flag", true);
  sdk.SetCustomUserAttribute("ratio", 1.5);
  sdk.SetCustomUserAttribute("count", int32_t{5});

  struct Expected {
    std::string kind;
    std::string name;
    std::vector<SdkValue> args;
  };
  // Initialize is itself recorded, so it heads the list and the total is 12. Progression events
  // have no name: the status comes first among the arguments as an int32_t, with STARTED as 0,
  // COMPLETED as 1 and FAILED as 2.
  const std::vector<Expected> expected = {
      {"Initialize", "", {}},
      {"NewCustomEvent", "Plain", {}},
      {"NewCustomEvent", "LevelComplete", {std::string("LevelNum=3;")}},
      {"NewCustomEvent", "Empty", {std::string()}},  // empty text, not the plain form
      {"NewCustomEvent", "Score", {2.5f}},
      {"NewProgressionEvent", "", {int32_t{0}, std::string("World"), std::string("1")}},
      {"NewProgressionEvent", "", {int32_t{1}, std::string("World"), std::string("2"), std::string("fast")}},
      {"NewProgressionEvent", "", {int32_t{2}, std::string("World"), std::string("3"), 0.25f}},
      {"SetCustomUserAttribute", "literal", {std::string("text")}},
      {"SetCustomUserAttribute", "flag", {true}},
      {"SetCustomUserAttribute", "ratio", {1.5}},
      {"SetCustomUserAttribute", "count", {int32_t{5}}},
  };
  const std::vector<SdkCall>& calls = sdk.recorder().calls();
  // Must be an assertion that stops the test, because the loop below indexes calls by the length
  // of expected.
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i) + " " + expected[i].kind);
    EXPECT_EQ(calls[i].kind, expected[i].kind);
    EXPECT_EQ(calls[i].name, expected[i].name);
    // Variant equality also checks the alternative, so 1.5 double != 1.5f float.
    EXPECT_EQ(calls[i].args, expected[i].args);
  }
  EXPECT_EQ(sdk.recorder().CallsOf("SetCustomUserAttribute").size(), 4u);
}

TEST_F(SdkStandInTest, AnalyticsStampsFrameAndConsentAndClears) {
  MobileAnalyticsSdk& sdk = MobileAnalyticsSdk::Get();
  StepFrames(2);
  // Read after two steps, so that a stamp left at zero could not pass for the right frame.
  const uint64_t first = Time::frameCount();
  sdk.NewCustomEvent("before");
  // Consent is stamped when a call is recorded, so a change touches later calls only: "before"
  // keeps false, "after" gets true, and "withdrawn" gets false again.
  sdk.recorder().SetConsentGiven(true);
  StepFrames(3);
  sdk.NewCustomEvent("after");
  sdk.recorder().SetConsentGiven(false);
  sdk.NewCustomEvent("withdrawn");

  const auto& calls = sdk.recorder().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].frame, first);
  EXPECT_FALSE(calls[0].consentGiven);
  EXPECT_EQ(calls[1].frame, first + 3);
  EXPECT_TRUE(calls[1].consentGiven);
  EXPECT_FALSE(calls[2].consentGiven);

  sdk.recorder().SetConsentGiven(true);
  sdk.recorder().Clear();
  EXPECT_TRUE(sdk.recorder().calls().empty());
  EXPECT_TRUE(sdk.recorder().consentGiven()) << "Clear empties the calls, not the consent stamp";
}

TEST_F(SdkStandInTest, EngineResetGivesBothSdksAFreshStart) {
  MobileAnalyticsSdk::Get().Initialize();
  MobileAnalyticsSdk::Get().recorder().SetConsentGiven(true);
  SocialSdk::Get().ScriptSession("token");
  SocialSdk::Get().ActivateApp();
  bool staleCallbackRan = false;
  // With the default delivery this result is due one frame later, so it is still pending when the
  // engine is reset. The reset has to drop it, or the old callback would run during the steps
  // below.
  SocialSdk::Get().Init([&] { staleCallbackRan = true; });

  engine::ResetEngine();

  EXPECT_FALSE(MobileAnalyticsSdk::Get().IsInitialized());
  EXPECT_TRUE(MobileAnalyticsSdk::Get().recorder().calls().empty());
  EXPECT_FALSE(MobileAnalyticsSdk::Get().recorder().consentGiven());
  EXPECT_TRUE(SocialSdk::Get().recorder().calls().empty());
  EXPECT_FALSE(SocialSdk::Get().IsLoggedIn());
  EXPECT_EQ(SocialSdk::Get().PendingResultCount(), 0u);

  // The frame loop dropped its hooks; a new pending result must still arrive.
  bool freshCallbackRan = false;
  SocialSdk::Get().Init([&] { freshCallbackRan = true; });
  StepFrames(2);
  // Two separate flags tell a delivered new result from a leaked old one; a single flag could be
  // set by either.
  EXPECT_TRUE(freshCallbackRan);
  EXPECT_FALSE(staleCallbackRan);
  EXPECT_TRUE(SocialSdk::Get().IsInitialized());
}

// ---- Social SDK: initialisation -------------------------------------------

TEST_F(SdkStandInTest, SocialInitCompletesAsScripted) {
  // framesBeforeDue is one less than the frame of delivery. For AfterFrames(3) it is 2: two quiet
  // steps, then the third completes, at callFrame + 2 + 1. AfterFrames(0) behaves like
  // AfterFrames(1), so its value is 0 as well.
  struct Case {
    const char* label;
    SdkDelivery delivery;
    bool succeeds;
    int framesBeforeDue;  // frames stepped with no completion yet
    bool completes;
  };
  const Case cases[] = {
      {"default one frame", SdkDelivery::AfterFrames(1), true, 0, true},
      {"after three frames", SdkDelivery::AfterFrames(3), true, 2, true},
      {"zero frames means next frame", SdkDelivery::AfterFrames(0), true, 0, true},
      {"fails after two frames", SdkDelivery::AfterFrames(2), false, 1, true},
      {"never", SdkDelivery::Never(), true, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears what the previous case left behind. Without it the initialised flag of an earlier
    // success would break the check that the SDK is not yet initialised.
    SocialSdk::Reset();
    SocialSdk& sdk = SocialSdk::Get();
    sdk.ScriptInit(c.delivery, c.succeeds);
    StepFrame();
    const uint64_t callFrame = Time::frameCount();
    int completions = 0;
    uint64_t completedFrame = 0;
    sdk.Init([&] {
      ++completions;
      completedFrame = Time::frameCount();
    });
    EXPECT_EQ(completions, 0) << "must not complete within the call";
    StepFrames(c.framesBeforeDue);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(sdk.IsInitialized());
    // A result that will never come is not queued, so nothing is pending even right after the
    // quiet frames. The completion checks below do not apply to it.
    if (!c.completes) {
      EXPECT_EQ(sdk.PendingResultCount(), 0u);
      continue;
    }
    StepFrame();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedFrame, callFrame + c.framesBeforeDue + 1);
    // A failed init still runs its callback; only the initialised flag tells the two outcomes
    // apart.
    EXPECT_EQ(sdk.IsInitialized(), c.succeeds);
    StepFrames(5);
    EXPECT_EQ(completions, 1) << "a completion is delivered once";
  }
}

TEST_F(SdkStandInTest, SocialImmediateInitCompletesInsideTheCall) {
  SocialSdk& sdk = SocialSdk::Get();
  sdk.ScriptInit(SdkDelivery::Immediate(), true);
  bool initialisedInCallback = false;
  // Reads the flag from within the callback, which proves that the state is updated before the
  // caller is told.
  sdk.Init([&] { initialisedInCallback = sdk.IsInitialized(); });
  EXPECT_TRUE(initialisedInCallback);
  EXPECT_EQ(sdk.PendingResultCount(), 0u);
}

TEST_F(SdkStandInTest, SocialResultsAskedForInsideADeliveryWaitForTheirOwnFrame) {
  // The start-up chain: init completes, activate, then a token refresh.
  SocialSdk& sdk = SocialSdk::Get();
  sdk.ScriptSession("abc");
  std::vector<std::string> events;
  // Init is called in frame 0 and completes in frame 1. The refresh asked for inside that callback
  // is due one frame after its own request, in frame 2, and must not be delivered in the same pass
  // as the init.
  sdk.Init([&] {
    events.push_back("init@" + std::to_string(Time::frameCount()));
    sdk.ActivateApp();
    // The error is appended only when there is one, so matching "token@2:abc" exactly also proves
    // that the error is empty.
    sdk.RefreshCurrentAccessToken([&](const engine::SocialAccessTokenResult& r) {
      events.push_back("token@" + std::to_string(Time::frameCount()) + ":" + r.accessToken.value_or("none") +
                       (r.error.empty() ? "" : ":" + r.error));
    });
  });
  StepFrame();
  EXPECT_EQ(events, (std::vector<std::string>{"init@1"}));
  StepFrame();
  EXPECT_EQ(events, (std::vector<std::string>{"init@1", "token@2:abc"}));

  // The recorder notes requests, not deliveries: three calls give three entries, stamped with the
  // frame in which each was made.
  const auto& calls = sdk.recorder().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, "Init");
  EXPECT_EQ(calls[0].frame, 0u);
  EXPECT_EQ(calls[1].kind, "ActivateApp");
  EXPECT_EQ(calls[1].frame, 1u);
  EXPECT_EQ(calls[2].kind, "RefreshCurrentAccessToken");
}

// ---- Social SDK: login, graph, events -------------------------------------

TEST_F(SdkStandInTest, SocialLoginAppliesScriptedResults) {
  SocialSdk& sdk = SocialSdk::Get();
  std::vector<SocialLoginResult> results;
  auto collect = [&](const SocialLoginResult& r) { results.push_back(r); };

  // Default script: a cancelled login that leaves no session.
  sdk.LogInWithReadPermissions({"email"}, collect);
  EXPECT_TRUE(results.empty()) << "results arrive in the frame loop by default";
  StepFrame();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].cancelled);
  EXPECT_FALSE(sdk.IsLoggedIn());
  EXPECT_EQ(sdk.CurrentAccessToken(), std::nullopt);

  // From here results arrive inside the call, so each is checked without stepping a frame.
  sdk.ScriptCallbackDelivery(SdkDelivery::Immediate());
  // The braces give loggedIn first, the error text third and the access token last.
  sdk.ScriptLogin({true, false, "", "token-1"});
  sdk.LogInWithPublishPermissions({"publish_actions", "email"}, collect);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[1].loggedIn);
  EXPECT_EQ(sdk.CurrentAccessToken(), std::optional<std::string>("token-1"));

  // A failed login keeps the session it found.
  sdk.ScriptLogin({false, false, "network down", ""});
  sdk.LogInWithReadPermissions({}, collect);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[2].error, "network down");
  EXPECT_EQ(sdk.CurrentAccessToken(), std::optional<std::string>("token-1"));

  sdk.LogOut();
  EXPECT_FALSE(sdk.IsLoggedIn());

  const auto& calls = sdk.recorder().calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, "LogInWithReadPermissions");
  EXPECT_EQ(calls[0].args, (std::vector<SdkValue>{std::vector<std::string>{"email"}}));
  EXPECT_EQ(calls[1].kind, "LogInWithPublishPermissions");
  EXPECT_EQ(calls[1].args, (std::vector<SdkValue>{std::vector<std::string>{"publish_actions", "email"}}));
  // An empty permission list is still recorded as one argument holding an empty list, not as a
  // call without arguments.
  EXPECT_EQ(calls[2].args, (std::vector<SdkValue>{std::vector<std::string>{}}));
  EXPECT_EQ(calls[3].kind, "LogOut");
}

TEST_F(SdkStandInTest, SocialGraphAnswersWithCannedResponsesPerQuery) {
  SocialSdk& sdk = SocialSdk::Get();
  const std::string profileQuery = "me?fields=id,name,first_name,last_name,email";
  sdk.ScriptGraphResponse(profileQuery, {"", R"({"id":"7","name":"Ann"})"});
  sdk.ScriptGraphResponse("me/friends", {"", "not json"});
  // The delay applies to each of the three queries: after one frame no answer is in, after two all
  // are.
  sdk.ScriptCallbackDelivery(SdkDelivery::AfterFrames(2));

  std::map<std::string, SocialGraphResult> answers;
  // The callback copies query because it runs two frames later, when the loop variable and the
  // temporary list behind it are gone. The answers map is captured by reference and outlives the
  // steps.
  for (const std::string& query : {profileQuery, std::string("me/friends"), std::string("me/photos")})
    sdk.GraphGet(query, [&answers, query](const SocialGraphResult& r) { answers[query] = r; });
  StepFrame();
  EXPECT_TRUE(answers.empty());
  StepFrame();
  // Also guards the lookups below: operator[] would quietly add an empty result for a missing
  // query, and its empty error would look like success.
  ASSERT_EQ(answers.size(), 3u);

  EXPECT_TRUE(answers[profileQuery].error.empty());
  EXPECT_EQ(answers[profileQuery].Dictionary().value("name", ""), "Ann");
  // The canned body is not valid JSON. Dictionary() reports that as a discarded value instead of
  // throwing, and the caller has to test for it.
  EXPECT_TRUE(answers["me/friends"].Dictionary().is_discarded());
  EXPECT_FALSE(answers["me/photos"].error.empty()) << "an unknown query reports an error";

  const auto graphCalls = sdk.recorder().CallsOf("GraphGet");
  ASSERT_EQ(graphCalls.size(), 3u);
  EXPECT_EQ(graphCalls[0].name, profileQuery);
  EXPECT_EQ(graphCalls[2].name, "me/photos");
}

TEST_F(SdkStandInTest, SocialRecordsAppEventsPurchasesAndTrackingFlag) {
  SocialSdk& sdk = SocialSdk::Get();
  sdk.SetAdvertiserTrackingEnabled(false);
  sdk.recorder().SetConsentGiven(true);
  // The missing value is recorded as std::monostate, which keeps the parameters in the second slot
  // whether or not a value is given.
  sdk.LogAppEvent("AppLaunch", std::nullopt, {});
  sdk.LogAppEvent("LevelComplete", 2.0f, {{"LevelNum", "3"}});
  // The price travels as text. It has more digits than a double can hold, so any conversion on the
  // way would change it and fail the comparison below.
  sdk.LogPurchase("19.990000000000000001", "EUR", {{"fb_content_id", "pack.small"}});
  sdk.SetAdvertiserTrackingEnabled(true);
  EXPECT_TRUE(sdk.advertiserTrackingEnabled());

  const auto& calls = sdk.recorder().calls();
  // Both changes of the tracking flag are recorded next to the three events. The first was made
  // before consent was given, so its stamp is false.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].args, (std::vector<SdkValue>{false}));
  EXPECT_FALSE(calls[0].consentGiven);
  EXPECT_EQ(calls[1].name, "AppLaunch");
  EXPECT_EQ(calls[1].args, (std::vector<SdkValue>{std::monostate{}, Params{}}));
  EXPECT_TRUE(calls[1].consentGiven);
  EXPECT_EQ(calls[2].args, (std::vector<SdkValue>{2.0f, Params{{"LevelNum", "3"}}}));
  EXPECT_EQ(calls[3].kind, "LogPurchase");
  EXPECT_EQ(calls[3].args, (std::vector<SdkValue>{std::string("19.990000000000000001"), std::string("EUR"),
                                                   Params{{"fb_content_id", "pack.small"}}}));
  EXPECT_EQ(calls[4].args, (std::vector<SdkValue>{true}));
}

}  // namespace
