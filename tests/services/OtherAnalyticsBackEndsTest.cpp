// The inactive analytics back-ends: their answers and the logic they keep.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/sdk/EngineAnalyticsService.h"
#include "engine/sdk/SocialSdk.h"
#include "persistence/savedata/SaveDataFacade.h"
#include "services/analytics/AnalyticsFacade.h"
#include "services/analytics/AnalyticsSystem_AppsFlyer.h"
#include "services/analytics/AnalyticsSystem_ByteBrew.h"
#include "services/analytics/AnalyticsSystem_FacebookAnalytics.h"
#include "services/analytics/AnalyticsSystem_GameAnalytics.h"
#include "services/analytics/AnalyticsSystem_HeronKit.h"
#include "services/analytics/AnalyticsSystem_HeronSuite.h"
#include "services/analytics/AnalyticsSystem_Internal.h"
#include "services/analytics/OtherAnalyticsSystems.h"
#include "services/identity/UserTrackingFacade.h"
#include "../persistence/PersistenceTestSupport.h"

namespace {

using namespace VeltoEngine::Analytics;
using EResult = AnalyticsSystem_AppsFlyer::EReceiptValidationResult;

// Puts analytics back-ends on game objects as components and checks what they answer while
// inactive, along with the logic they keep: event names, loss counts, receipt checks and stored
// conversion data. The fixture brings the app up and runs one frame before a test body starts, and
// clears the user tracking state afterwards. Results are read from return values, the captured
// log, the recorder of the engine analytics service and the preference store. Several helpers are
// static and work without a component, so some tests call them first without one and then again
// with one. Repeat builds long inputs by appending the text `times` times; zero gives an empty
// string.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class OtherAnalyticsBackEndsTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    Frame();  // the app-open loads the save data
  }
  // The tracking state is reached through static functions and outlives the fixture object, so
  // consent given in one test would carry over into the next without this reset. It runs before
  // the base fixture takes its own parts down.
  void TearDown() override {
    VeltoEngine::UserTrackingFacade::ResetForTests();
    PersistenceTest::TearDown();
  }
  template <typename T>
  T* Add(engine::GameObject* parent = nullptr) {
    // Each back-end gets a game object of its own. The parent is set before the component is
    // added, so whatever runs on adding already sees the final place in the hierarchy.
    engine::GameObject* object = engine::GameObject::Create("Backend");
    if (parent) object->transform()->SetParent(parent->transform());
    return object->AddComponent<T>();
  }
};

TEST_F(OtherAnalyticsBackEndsTest, FamilyAnswers) {
  // Expected answers for one back-end. `initialises` stands for two things at once, the return
  // value of Initialise and whether onComplete was called.
  struct Row {
    IAnalyticsSystem* system;
    const char* id;
    EGlobalDataHandling handling;
    bool initialises;  // calls onComplete and returns true
    bool consentRaises;
  };
  // Three rows initialise: HeronSuite, Brume and Internal. Four raise on consent: Amplitude,
  // Flurry, HeronKit and Brume. The two columns are independent, as Brume has both and HeronSuite
  // only the first.
  const std::vector<Row> rows = {
      {Add<AnalyticsSystem_Adjust>(), "Adjust", EGlobalDataHandling::SET_ONE, false, false},
      {Add<AnalyticsSystem_Amplitude>(), "Amplitude", EGlobalDataHandling::SET_ALL, false, true},
      {Add<AnalyticsSystem_AppsFlyer>(), "AppsFlyer", EGlobalDataHandling::NONE, false, false},
      {Add<AnalyticsSystem_DeltaDNA>(), "DeltaDNA", EGlobalDataHandling::NONE, false, false},
      {Add<AnalyticsSystem_Firebase>(), "Firebase", EGlobalDataHandling::SET_ONE, false, false},
      {Add<AnalyticsSystem_Flurry>(), "Flurry", EGlobalDataHandling::SET_ONE, false, true},
      {Add<AnalyticsSystem_GameAnalytics>(), "GameAnalytics", EGlobalDataHandling::NONE, false, false},
      {Add<AnalyticsSystem_HeronKit>(), "HeronKit", EGlobalDataHandling::REQUEST, false, true},
      {Add<AnalyticsSystem_HeronSuite>(), "HeronSuite", EGlobalDataHandling::SET_ONE, true, false},
      {Add<AnalyticsSystem_Singular>(), "Singular", EGlobalDataHandling::NONE, false, false},
      {Add<AnalyticsSystem_BrumeAnalytics>(), "Brume", EGlobalDataHandling::NONE, true, true},
      {Add<AnalyticsSystem_Internal>(), "Internal", EGlobalDataHandling::NONE, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(row.system->_pSystemID(), row.id);
    EXPECT_FALSE(row.system->_pWantActive());
    EXPECT_EQ(row.system->_pGlobalDataHandling(), row.handling);
    // No frame runs between Initialise and the check of this flag, so a back-end that completes
    // has to do so within the call itself.
    bool completed = false;
    EXPECT_EQ(row.system->Initialise(std::nullopt, [&] { completed = true; }), row.initialises);
    EXPECT_EQ(completed, row.initialises);
    if (row.consentRaises) {
      EXPECT_THROW(row.system->SetUserConsent(true), NotImplementedError);
    } else {
      EXPECT_NO_THROW(row.system->SetUserConsent(true));
    }
    // Internal is left out of the event check. The others must refuse the event even where
    // Initialise has just returned true.
    if (row.system->_pSystemID() != "Internal") {
      EXPECT_FALSE(row.system->CustomEvent("E", {}));
    }
  }
  // The engine analytics switch of the Brume back-end.
  const auto switches = engine::EngineAnalyticsService::Get().recorder().calls();
  // Exactly two calls over the whole table, so the other rows leave the engine switch alone. The
  // ASSERT also ends the test before a shorter list is indexed.
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_EQ(switches[0].kind, "SetEnabled");
  EXPECT_EQ(switches[1].kind, "ResumeInitialization");
}

TEST_F(OtherAnalyticsBackEndsTest, AFacadeOverEveryBackEndWaitsOnlyForTheActiveOnes) {
  engine::GameObject* root = engine::GameObject::Create("Analytics");
  // The facade sits on the root and the back-ends on children below it. The first four are the
  // ones that answer false to _pWantActive in FamilyAnswers; ByteBrew and FacebookAnalytics are
  // not in that table.
  auto* facade = root->AddComponent<AnalyticsFacade>();
  Add<AnalyticsSystem_Adjust>(root);
  Add<AnalyticsSystem_Amplitude>(root);
  Add<AnalyticsSystem_HeronKit>(root);
  Add<AnalyticsSystem_BrumeAnalytics>(root);
  Add<AnalyticsSystem_ByteBrew>(root);
  Add<AnalyticsSystem_FacebookAnalytics>(root);
  engine::SocialSdk::Get().Init([] {});
  facade->OnStartInitialising();
  // Gives the facade up to five frames and stops early once it is ready. The check after the loop
  // tells success from running out of frames.
  for (int i = 0; i < 5 && !AnalyticsFacade::_pIsInitialized(); ++i) Frame();
  EXPECT_TRUE(AnalyticsFacade::_pIsInitialized());
  // Brume's Initialise leaves two calls in this recorder, as FamilyAnswers shows. An empty
  // recorder therefore proves that the facade did not initialise that inactive back-end.
  EXPECT_TRUE(engine::EngineAnalyticsService::Get().recorder().calls().empty());
  // Consent changes reach only the active ones; the raising ones are never asked.
  EXPECT_NO_THROW(VeltoEngine::UserTrackingFacade::SetUserConsentGiven());
}

TEST_F(OtherAnalyticsBackEndsTest, DesignEventNames) {
  using Seg = std::optional<std::string>;
  struct Case {
    std::vector<Seg> segments;
    Seg name;
  };
  // Missing and empty segments are skipped without leaving a colon, so the first case gives just
  // "x". Each segment is cut to sixteen characters on its own before joining:
  // "a-very-long-segment-name" becomes "a-very-long-segm", while "level" and "complete" stay
  // whole. With no usable segment there is no name at all, rather than an empty one.
  const std::vector<Case> cases = {
      {{std::nullopt, "", "x", std::nullopt, std::nullopt}, "x"},
      {{"level", "complete", "a-very-long-segment-name"}, "level:complete:a-very-long-segm"},
      {{"12345678901234567"}, "1234567890123456"},
      {{"", std::nullopt}, std::nullopt},
      // Cut by characters: sixteen two-byte letters stay whole.
      {{Repeat("\xc3\xa9", 17)}, Repeat("\xc3\xa9", 16)},
  };
  for (const Case& c : cases) {
    std::vector<Seg> s = c.segments;
    // A case lists only the segments it needs. The resize fills the rest with nullopt, so the five
    // arguments below can be indexed whatever the case's length.
    s.resize(5);
    EXPECT_EQ(AnalyticsSystem_GameAnalytics::GetDesignEventName(s[0], s[1], s[2], s[3], s[4]), c.name);
  }
}

TEST_F(OtherAnalyticsBackEndsTest, LevelLossesAreCountedAndSurviveARestart) {
  // LevelFail returns the loss count after adding the new loss: 1, 2, 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AnalyticsSystem_HeronSuite::LevelFail(3), i + 1);
  // The winning try is number 4, three losses plus this one, yet the stored count stays at 3.
  // Level 9 has no losses, so its first start is try 1, which also shows that levels are counted
  // apart.
  EXPECT_EQ(AnalyticsSystem_HeronSuite::LevelComplete(3), 4);
  EXPECT_EQ(AnalyticsSystem_HeronSuite::StoredLosses(3), 3);
  EXPECT_EQ(AnalyticsSystem_HeronSuite::LevelStart(9), 1);
  // The counts reach the next run through the save data, so Save must come before Restart, and a
  // frame must load the data again before level 3 is read. Had the three losses been lost, the
  // answer would be 1 instead of 4.
  VeltoEngine::SaveData::SaveDataFacade::Save();
  Restart();
  Frame();
  EXPECT_EQ(AnalyticsSystem_HeronSuite::LevelRestart(3), 4);
}

TEST_F(OtherAnalyticsBackEndsTest, GlobalDataWinsOverTheKitsDict) {
  AnalyticsFacade::SetGlobalData("A", AnalyticsValue(int32_t{1}));
  // Key A is in both places: the global 1 replaces the dict's 2 and one warning is logged. B has
  // no global value, so its 3 stays and nothing is logged for it.
  AnalyticsData dict{{"A", int32_t{2}}, {"B", int32_t{3}}};
  AnalyticsSystem_HeronKit::AddGlobalDataToDict(dict);
  EXPECT_EQ(dict, (AnalyticsData{{"A", int32_t{1}}, {"B", int32_t{3}}}));
  EXPECT_EQ(log().Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(log().Contains("[AnalyticsSystem_HeronKit] AddGlobalDataToDict: Dict already contains key: A"));
}

TEST_F(OtherAnalyticsBackEndsTest, ReceiptChecksAnswerOnlyOnError) {
  auto* appsFlyer = Add<AnalyticsSystem_AppsFlyer>();
  // JSON inside JSON: Payload is a string that holds a second document, whose "json" and
  // "signature" are strings again. The raw literal keeps the backslashes, which belong to the
  // outer JSON.
  const std::string good = R"({"Payload":"{\"json\":\"{}\",\"signature\":\"sig\"}"})";
  struct Case {
    std::string receipt;
    std::string licenseKey;
    const char* message;
    std::vector<EResult> results;  // a receipt that passes every check hears nothing
  };
  // The cases go one check deeper each time: outer JSON, Payload, payload JSON, purchase data,
  // signature, licence key. "[1]" is valid JSON but not an object, so it fails as a payload. With
  // `good` and an empty key, the key is the one thing left to fail.
  const std::vector<Case> cases = {
      {"not json", "key", "Unexpected receipt JSON: not json", {EResult::ERROR}},
      {"{}", "key", "Failed to find payload data: {}", {EResult::ERROR}},
      {R"({"Payload":"[1]"})", "key", "Unexpected payload JSON: [1]", {EResult::ERROR}},
      {R"({"Payload":"{\"signature\":\"s\"}"})", "key", "Failed to find purchase data", {EResult::ERROR}},
      {R"({"Payload":"{\"json\":\"{}\"}"})", "key", "Failed to find signature", {EResult::ERROR}},
      {good, "", "No Google Play License Key", {EResult::ERROR}},
      {good, "key", "", {}},
  };
  for (const Case& c : cases) {
    // One component and one log serve all the cases. Without the clear, an error from an earlier
    // case would break the last one, which expects no entries.
    log().Clear();
    appsFlyer->_googlePlayLicenseKey = c.licenseKey;
    // Collecting the answers in a list tells no answer from one answer, and would also show a
    // callback that was called twice.
    std::vector<EResult> results;
    appsFlyer->ValidateAndSendPurchaseEvent("gems", "1.99", "EUR", c.receipt, [&](EResult r) { results.push_back(r); });
    EXPECT_EQ(results, c.results) << c.receipt;
    if (*c.message) {
      EXPECT_TRUE(log().Contains(engine::LogType::Error,
                                 std::string("[AnalyticsSystem_AppsFlyer] ValidateAndSendPurchaseEvent: ") + c.message))
          << c.receipt;
    } else {
      EXPECT_TRUE(log().Entries().empty());
    }
  }
}

TEST_F(OtherAnalyticsBackEndsTest, RegistrationConversionDataAndSmallHelpers) {
  engine::GameObject* first = engine::GameObject::Create("A");
  auto* suite = first->AddComponent<AnalyticsSystem_HeronSuite>();
  engine::GameObject* second = engine::GameObject::Create("B");
  second->AddComponent<AnalyticsSystem_HeronSuite>();
  // After this frame the second HeronSuite is gone from its object and the first is still the
  // instance, so the earlier one wins.
  Frame();
  EXPECT_TRUE(log().Contains(engine::LogType::Log, "[AnalyticsSystem_HeronSuite] Instance already exists"));
  EXPECT_EQ(AnalyticsSystem_HeronSuite::_pInstance(), suite);
  EXPECT_EQ(second->GetComponent<AnalyticsSystem_HeronSuite>(), nullptr);

  EXPECT_EQ(AnalyticsSystem_AppsFlyer::_pConversionData(), std::nullopt);
  Add<AnalyticsSystem_AppsFlyer>();
  AnalyticsSystem_AppsFlyer::_pConversionData(std::string("campaign=1"));
  DropUnflushed();  // stored and flushed at once
  // DropUnflushed has just thrown away unflushed writes, so the value can be read here only if the
  // setter flushed it.
  EXPECT_EQ(engine::PreferenceStore::GetString("AnFcAF_CD"), "campaign=1");
  // A null value keeps its key and becomes an empty string; the number 1 becomes "1".
  EXPECT_EQ(AnalyticsSystem_AppsFlyer::CopyEventDataFrom({{"a", int32_t{1}}, {"n", std::monostate{}}}),
            (std::map<std::string, std::string>{{"a", "1"}, {"n", ""}}));

  // The same call is made twice. Without a Firebase component it stays silent; once one exists, it
  // logs an error.
  AnalyticsSystem_Firebase::SendAdImpression("p", "s", "u", "f", "EUR", 0.5);
  EXPECT_FALSE(log().Contains("SendAdImpression"));
  Add<AnalyticsSystem_Firebase>();
  AnalyticsSystem_Firebase::SendAdImpression("p", "s", "u", "f", "EUR", 0.5);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AnalyticsSystem_Firebase] SendAdImpression: Failed to send"));

  // No Singular component has been added in this test, so the property is held back and counted as
  // deferred.
  AnalyticsSystem_Singular::SetGlobalProperty("k", "v");
  EXPECT_EQ(AnalyticsSystem_Singular::_pDeferredPropertyCount(), 1u);

  // Without a handler the event is refused; with one, the handler's answer is passed on. The
  // handler is set through a static function, so the case without it has to come first.
  EXPECT_FALSE(AnalyticsSystem_GameAnalytics::SendCustomEvent("E", {}));
  AnalyticsSystem_GameAnalytics::SetCustomEventHandler([](const std::string&, const AnalyticsData&) { return true; });
  EXPECT_TRUE(AnalyticsSystem_GameAnalytics::SendCustomEvent("E", {}));
}

}  // namespace
