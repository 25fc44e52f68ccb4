// The two active analytics back-ends over the SDK stand-ins.
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/sdk/MobileAnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "services/analytics/AnalyticsFacade.h"
#include "services/analytics/AnalyticsSystem_ByteBrew.h"
#include "services/analytics/AnalyticsSystem_FacebookAnalytics.h"
#include "services/identity/UserTrackingFacade.h"
#include "../persistence/PersistenceTestSupport.h"

namespace {

using engine::MobileAnalyticsSdk;
using engine::SdkValue;
using engine::SocialSdk;
using VeltoEngine::Analytics::AnalyticsData;
using VeltoEngine::Analytics::AnalyticsFacade;
using VeltoEngine::Analytics::AnalyticsSystem_ByteBrew;
using VeltoEngine::Analytics::AnalyticsSystem_FacebookAnalytics;
using VeltoEngine::Analytics::AnalyticsValue;
using VeltoEngine::Analytics::ProjectAnalyticsFacade;
using Params = std::map<std::string, std::string>;

// Checks what the two analytics back-ends pass to their SDKs by reading back the calls that each
// SDK object records. Events enter through the project facade or a back-end's static senders, and
// the tests compare the recorded names and arguments with exact values. Tests that go through the
// facade call MakeFacade first, which builds the object tree, and then start it. The recorders,
// the log and the preference store are shared state, so tests that check several cases or starts
// clear or reset what they count in between.
class ActiveAnalyticsBackEndsTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
  }
  void TearDown() override {
    VeltoEngine::UserTrackingFacade::ResetForTests();
    PersistenceTest::TearDown();
  }
  // The facade with both active back-ends below it as main event systems.
  void MakeFacade(bool manualAppEvents) {
    engine::GameObject* root = engine::GameObject::Create("Analytics");
    _facade = root->AddComponent<AnalyticsFacade>();
    engine::GameObject* mobile = engine::GameObject::Create("Mobile");
    mobile->transform()->SetParent(root->transform());
    mobile->AddComponent<AnalyticsSystem_ByteBrew>();
    engine::GameObject* social = engine::GameObject::Create("Social");
    social->transform()->SetParent(root->transform());
    // Set before the facade starts, because start-up is when this flag decides whether the launch
    // events are logged.
    social->AddComponent<AnalyticsSystem_FacebookAnalytics>()->_manualLogAppEventsEnabled = manualAppEvents;
    _facade->_mainEventSystems = {mobile, social};
  }
  // Starts the facade with the social SDK ready after one frame.
  void Initialise() {
    // The facade does not count as initialised until the social SDK is ready, so the SDK's own
    // start has to be requested as well.
    SocialSdk::Get().Init([] {});
    _facade->OnStartInitialising();
    // Five frames at most, so a facade that never becomes ready fails the assertion below instead
    // of hanging the test.
    for (int i = 0; i < 5 && !AnalyticsFacade::_pIsInitialized(); ++i) Frame();
    ASSERT_TRUE(AnalyticsFacade::_pIsInitialized());
  }
  static std::vector<engine::SdkCall> MobileEvents() { return MobileAnalyticsSdk::Get().recorder().CallsOf("NewCustomEvent"); }
  // Names in the order they were logged. Purchases are recorded under a separate call,
  // "LogPurchase", and so do not appear here.
  static std::vector<std::string> AppEventNames() {
    std::vector<std::string> out;
    for (const auto& c : SocialSdk::Get().recorder().CallsOf("LogAppEvent")) out.push_back(c.name);
    return out;
  }

  // Null until MakeFacade runs, so Initialise must come after it.
  AnalyticsFacade* _facade = nullptr;
};

TEST_F(ActiveAnalyticsBackEndsTest, ALevelCompleteReachesBothSdks) {
  MakeFacade(false);
  Initialise();
  ProjectAnalyticsFacade::OnLevelComplete(7);
  const auto mobile = MobileEvents();
  ASSERT_EQ(mobile.size(), 1u);
  EXPECT_EQ(mobile[0].name, "LevelComplete");
  // The mobile SDK gets its pairs flattened into one string, so level 7 becomes "LevelNum=7;".
  EXPECT_EQ(mobile[0].args, (std::vector<SdkValue>{std::string("LevelNum=7;")}));
  const auto social = SocialSdk::Get().recorder().CallsOf("LogAppEvent");
  ASSERT_EQ(social.size(), 1u);
  EXPECT_EQ(social[0].name, "LevelComplete");
  // The social SDK gets the pairs as a map of texts, with the number 7 turned into "7"; the
  // argument before the map stays empty. The event arrives although manual app events are off.
  EXPECT_EQ(social[0].args, (std::vector<SdkValue>{std::monostate{}, Params{{"LevelNum", "7"}}}));
  // One SDK object, kept across scene loads.
  engine::GameObject* sdkObject = engine::GameObject::Find("ByteBrew");
  ASSERT_NE(sdkObject, nullptr);
  EXPECT_TRUE(sdkObject->IsKeptAcrossLoads());
}

TEST_F(ActiveAnalyticsBackEndsTest, MobileEventTextListsThePairsInOrder) {
  struct Case {
    AnalyticsData data;
    std::string text;
  };
  // Each pair is written as key, equals sign, value and a closing semicolon, the last pair
  // included. A null value keeps its key and leaves the value blank, giving "k=;".
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"LevelNum", int32_t{3}}}, "LevelNum=3;"},
      {{{"a", int32_t{1}}, {"b", std::string("x")}}, "a=1;b=x;"},
      {{{"k", std::monostate{}}}, "k=;"},
  };
  for (const Case& c : cases) {
    MobileAnalyticsSdk::Get().recorder().Clear();
    EXPECT_TRUE(AnalyticsSystem_ByteBrew::SendEvent("E", c.data));
    const auto events = MobileEvents();
    ASSERT_EQ(events.size(), 1u);
    // The text form even for no pairs, never the plain event.
    EXPECT_EQ(events[0].args, (std::vector<SdkValue>{c.text})) << c.text;
  }
}

TEST_F(ActiveAnalyticsBackEndsTest, AHandlerCanTakeOverMobileEvents) {
  bool take = true;
  // The handler captures the flag by reference, so changing the flag later changes the answer of
  // the handler already installed. True means the event was handled and must not reach the SDK;
  // false lets it through.
  AnalyticsSystem_ByteBrew::SetCustomEventHandler([&](const std::string&, const AnalyticsData&) { return take; });
  AnalyticsSystem_ByteBrew::SendEvent("E", {});
  EXPECT_TRUE(MobileEvents().empty());
  take = false;
  AnalyticsSystem_ByteBrew::SendEvent("E", {});
  EXPECT_EQ(MobileEvents().size(), 1u);
}

TEST_F(ActiveAnalyticsBackEndsTest, GlobalDataBecomesTypedUserAttributes) {
  engine::GameObject* object = engine::GameObject::Create("Mobile");
  auto* mobile = object->AddComponent<AnalyticsSystem_ByteBrew>();
  struct Case {
    AnalyticsValue value;
    std::optional<SdkValue> attribute;  // none: refused with an error
  };
  // A float widens to double, and 1.5 is exact in both. A 64-bit integer is passed on as 32-bit
  // only if it fits: 5 does, while 1 << 40 is 1099511627776, above the limit of 2147483647, and is
  // refused. Keep the null case last, because the check after the loop reads the log it leaves.
  const std::vector<Case> cases = {
      {std::string("s"), SdkValue(std::string("s"))},
      {true, SdkValue(true)},
      {1.5, SdkValue(1.5)},
      {1.5f, SdkValue(1.5)},
      {int32_t{-3}, SdkValue(int32_t{-3})},
      {int64_t{5}, SdkValue(int32_t{5})},
      {int64_t{1} << 40, std::nullopt},
      {std::monostate{}, std::nullopt},
  };
  for (const Case& c : cases) {
    MobileAnalyticsSdk::Get().recorder().Clear();
    // Cleared for each case so that the count of one error below belongs to this value alone.
    log().Clear();
    mobile->SetGlobalData("key", c.value);
    const auto calls = MobileAnalyticsSdk::Get().recorder().CallsOf("SetCustomUserAttribute");
    if (c.attribute) {
      ASSERT_EQ(calls.size(), 1u) << VeltoEngine::Analytics::ToText(c.value);
      EXPECT_EQ(calls[0].args, (std::vector<SdkValue>{*c.attribute}));
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(log().Count(engine::LogType::Error), 1u);
    }
  }
  EXPECT_TRUE(log().Contains("[AnalyticsSystem_ByteBrew] SetGlobalData: Unexpected null value"));
}

TEST_F(ActiveAnalyticsBackEndsTest, LaunchEventsInstallOncePerInstallationLaunchEveryStart) {
  MakeFacade(true);
  Initialise();
  EXPECT_EQ(AppEventNames(), (std::vector<std::string>{"AppInstall", "AppLaunch"}));
  DropUnflushed();  // the flag was flushed when set
  // The default is 0, so reading 1 after the unflushed writes are dropped proves the flag had
  // reached storage.
  EXPECT_EQ(engine::PreferenceStore::GetInt("AS_FaA_HSIE", 0), 1);

  Restart();
  // Starts the second run with an empty recorder; otherwise the first run's AppInstall would still
  // be listed.
  SocialSdk::Reset();
  MakeFacade(true);
  Initialise();
  EXPECT_EQ(AppEventNames(), (std::vector<std::string>{"AppLaunch"}));
}

TEST_F(ActiveAnalyticsBackEndsTest, TheFacadeWaitsForTheSocialSdkAndLogsNoLaunchEventsWhenOff) {
  MakeFacade(false);
  // Readiness is scripted to arrive after three frames, before Init is called. One frame is
  // therefore too early, and the five run in total are enough.
  SocialSdk::Get().ScriptInit(engine::SdkDelivery::AfterFrames(3), true);
  SocialSdk::Get().Init([] {});
  _facade->OnStartInitialising();
  Frame();
  EXPECT_FALSE(AnalyticsFacade::_pIsInitialized());
  Frames(4);
  EXPECT_TRUE(AnalyticsFacade::_pIsInitialized());
  EXPECT_TRUE(AppEventNames().empty());
}

TEST_F(ActiveAnalyticsBackEndsTest, PurchaseAndTutorialEvents) {
  MakeFacade(false);
  AnalyticsSystem_FacebookAnalytics::SendPurchaseEvent("gems", "1.99", "EUR");
  EXPECT_TRUE(log().Contains("[AnalyticsSystem_FacebookAnalytics] SendPurchaseEvent: Logging app events disabled"));
  EXPECT_TRUE(SocialSdk::Get().recorder().CallsOf("LogPurchase").empty());
  // Unlike the purchase, the tutorial event is logged even with manual app events off.
  AnalyticsSystem_FacebookAnalytics::SendCompletedTutorialEvent();
  EXPECT_EQ(AppEventNames(), (std::vector<std::string>{"fb_mobile_tutorial_completion"}));

  // The flag is read at each send, so switching it on affects the very next purchase without a new
  // start.
  AnalyticsSystem_FacebookAnalytics::_pInstance()->_manualLogAppEventsEnabled = true;
  AnalyticsSystem_FacebookAnalytics::SendPurchaseEvent("gems", "1.99", "EUR");
  const auto purchases = SocialSdk::Get().recorder().CallsOf("LogPurchase");
  ASSERT_EQ(purchases.size(), 1u);
  // Price and currency stay texts, and the item name travels in the parameter map under
  // "fb_content_id".
  EXPECT_EQ(purchases[0].args, (std::vector<SdkValue>{std::string("1.99"), std::string("EUR"),
                                                      Params{{"fb_content_id", "gems"}}}));
}

TEST_F(ActiveAnalyticsBackEndsTest, ASecondSocialBackEndRemovesOnlyItself) {
  engine::GameObject* first = engine::GameObject::Create("A");
  auto* registered = first->AddComponent<AnalyticsSystem_FacebookAnalytics>();
  engine::GameObject* second = engine::GameObject::Create("B");
  second->AddComponent<AnalyticsSystem_FacebookAnalytics>();
  // The checks on what was removed come after a frame has run. The second object itself must
  // survive, losing just its component, and the first component stays the registered instance.
  Frame();
  EXPECT_TRUE(log().Contains(engine::LogType::Log, "[AnalyticsSystem_FacebookAnalytics] Instance already exists"));
  EXPECT_TRUE(engine::IsPresent(second));
  EXPECT_EQ(second->GetComponent<AnalyticsSystem_FacebookAnalytics>(), nullptr);
  EXPECT_EQ(AnalyticsSystem_FacebookAnalytics::_pInstance(), registered);
}

}  // namespace
