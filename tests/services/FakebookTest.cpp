// The offline social back-end fed by a data file.
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "services/social/Fakebook.h"

namespace {

using VeltoEngine::Fakebook;

// Checks a social back-end that reads its users and friendships from JSON and answers queries
// through callbacks. A test feeds JSON text or an asset to the component, logs in by name, and
// then compares the profile and friends answers as whole JSON values. The component and the
// current text asset are kept by the fixture, so data has to be loaded before a login can find
// anyone. Broken entries, unknown names and absent data are covered too.
class FakebookTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _fake = engine::GameObject::Create("Fake")->AddComponent<Fakebook>();
  }
  // Loads the back-end from a data text, as the scene would with its asset.
  void Load(const std::string& text) {
    // On a second Load in one test, this assignment destroys the earlier asset before InitData
    // receives the new one.
    _asset = std::make_unique<engine::TextAsset>(text);
    _fake->InitData(_asset.get());
  }
  // The callback writes to a local by reference, so this works only because the answer comes
  // before GetUserInfo returns. If no callback came, the result would stay JSON null and match no
  // expected object.
  nlohmann::json Profile() {
    nlohmann::json out;
    _fake->GetUserInfo([&](const nlohmann::json& r) { out = r; });
    return out;
  }
  nlohmann::json Friends() {
    nlohmann::json out;
    _fake->GetFriends([&](const nlohmann::json& r) { out = r; });
    return out;
  }
  // The name travels through the field, not through Login's arguments. With a null callback, the
  // outcome has to be read from the login flag or from later queries.
  void LogInAs(const std::string& name) {
    _fake->_username = name;
    _fake->Login({}, nullptr);
  }

  Fakebook* _fake = nullptr;
  std::unique_ptr<engine::TextAsset> _asset;
};

TEST_F(FakebookTest, TheShippedDataAssetAnswersBothGraphQueries) {
  // Sets the source asset directly and runs InitBackend, so the shipped asset is tested instead of
  // inline text. The lower-case "ann" must still find the user named "Ann".
  _fake->_initDataSrc = engine::Resources::LoadText("FakeSocialUsers");
  ASSERT_TRUE(_fake->_initDataSrc);
  _fake->InitBackend();
  LogInAs("ann");
  EXPECT_EQ(Profile(), nlohmann::json::parse(R"({"data":{"id":"1","name":"Ann","first_name":"Ann","last_name":"",
                                                "email":"Ann@example.com"}})"));
  EXPECT_EQ(Friends(), nlohmann::json::parse(R"({"data":["2","3"]})"));
}

TEST_F(FakebookTest, EntriesAreCheckedAndFriendshipsNeedKnownUsers) {
  // Of five user entries, only Ann and Bob stay: one lacks a picture, one has a numeric id and one
  // is a plain string. Of five friendships, the two equal ones stay. The others name the rejected
  // user 4, the unknown user 9, or no second user.
  Load(R"({"users":[{"id":"1","name":"Ann","pic":"a"},{"id":"2","name":"Bob","pic":"b"},
                    {"id":"4","name":"NoPic"},{"id":5,"name":"NumberId","pic":"c"},"junk"],
           "friends":[{"userA":"2","userB":"1"},{"userA":"2","userB":"1"},{"userA":"4","userB":"1"},
                      {"userA":"1","userB":"9"},{"userA":"1"}]})");
  EXPECT_EQ(_fake->_pUsers().size(), 2u);
  EXPECT_EQ(_fake->_pFriendships().size(), 2u);
  LogInAs("ANN");
  // A friendship listed twice gives the friend twice.
  EXPECT_EQ(Friends(), nlohmann::json::parse(R"({"data":["2","2"]})"));
  // Bob stands as userA and Ann as userB, yet each sees the other, so a friendship counts in both
  // directions.
  LogInAs("bob");
  EXPECT_EQ(Friends(), nlohmann::json::parse(R"({"data":["1","1"]})"));
}

TEST_F(FakebookTest, LoginByNameAndTheErrorForms) {
  Load(R"({"users":[{"id":"1","name":"Ann","pic":"a"}],"friends":[]})");
  LogInAs("Ann");
  EXPECT_TRUE(_fake->_pIsLoggedIn());
  LogInAs("");  // an empty name keeps the user
  EXPECT_TRUE(_fake->_pIsLoggedIn());
  // An unknown name, unlike an empty one, ends the current login. Both queries then still call
  // back, with an error object in place of data.
  LogInAs("Zed");
  EXPECT_FALSE(_fake->_pIsLoggedIn());
  EXPECT_EQ(Profile(), nlohmann::json::parse(R"({"error":"no user info"})"));
  EXPECT_EQ(Friends(), nlohmann::json::parse(R"({"error":"no friends list"})"));
}

TEST_F(FakebookTest, BrokenOrMissingDataLeavesEmptyLists) {
  _fake->InitBackend();  // no asset set
  EXPECT_TRUE(_fake->_pUsers().empty());
  Load("{ not json");
  EXPECT_TRUE(_fake->_pUsers().empty());
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[JsonExtensions] LoadJson"));
  // This is valid JSON, but "users" is an object where a list is needed, so no user is taken from
  // it.
  Load(R"({"users":{"id":"1"}})");
  EXPECT_TRUE(_fake->_pUsers().empty());
}

TEST_F(FakebookTest, PicturesSharingAndInviting) {
  Load(R"({"users":[{"id":"1","name":"Ann","pic":"https://example.com/a.png"}]})");
  EXPECT_EQ(_fake->OverrideProfilePicUrl("1", "large", true), "https://example.com/a.png");
  // Checked before the second lookup, so the warning below can only come from the unknown id "7".
  EXPECT_TRUE(log().Entries().empty());
  EXPECT_EQ(_fake->OverrideProfilePicUrl("7", "large", false), "");
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, Fakebook::NO_REDIRECT_WARNING));
  std::vector<bool> answers;
  _fake->Share("n", "c", "s", "u", "i", [&](bool ok) { answers.push_back(ok); });
  _fake->Invite("t", "m", [&](bool ok) { answers.push_back(ok); });
  EXPECT_TRUE(answers.empty());  // share and invite do nothing, not even call back
}

}  // namespace
