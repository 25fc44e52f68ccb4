// The internal analytics post: form escaping, the scrambled single field,
// and a real HTTPS post to a loopback server with a test certificate.
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/device/SystemInfo.h"
#include "engine/net/WebRequest.h"
#include "services/analytics/AnalyticsSystem_Internal.h"
#include "services/identity/UserTrackingFacade.h"
#include "persistence/text/BasicEncryption.h"
#include "services/net/DownloadRequest.h"
#include "services/net/FormDataEncryption.h"
#include "services/net/GlobalDownloadQueue.h"
#include "../persistence/PersistenceTestSupport.h"
#include "TlsLoopbackServer.h"

namespace {

using VeltoEngine::FormData;
using VeltoEngine::FormDataEncryption;
using VeltoEngine::FormDataEntry;
using VeltoEngine::UserTrackingFacade;
using VeltoEngine::Analytics::AnalyticsData;
using VeltoEngine::Analytics::AnalyticsSystem_Internal;

// Checks an analytics post from the form text up to its arrival at a local HTTPS server. The plain
// fixture fixes the device and user ids and tests escaping, scrambling and form building without a
// network. The server fixture adds an endpoint, a certificate and consent, then runs frames until
// the download queue has finished the posts. Ids, consent, endpoint and certificate are set
// through static calls, so each test depends on the set-up having run first.
class InternalAnalyticsPostTest : public persistence_test::PersistenceTest {
 protected:
  void SetUp() override {
    PersistenceTest::SetUp();
    StartUp();
    engine::SystemInfo::Overrides overrides;
    overrides.machineId = "device-1";
    engine::SystemInfo::SetOverrides(overrides);
    UserTrackingFacade::SetAppSpecificUserID(std::string("user-1"));
  }
  // Undoes the static overrides from SetUp before the base fixture is taken down, so they do not
  // reach the next test.
  void TearDown() override {
    engine::SystemInfo::Reset();
    UserTrackingFacade::ResetForTests();
    PersistenceTest::TearDown();
  }
  // Decryption rewrites the list it is given, so it runs on a copy and the caller's data stays as
  // sent. The name "x" must match the field name used for scrambling. The result is escaped query
  // text in which each pair ends with "&".
  static std::string Unscrambled(const FormData& formData) {
    FormData copy = formData;
    FormDataEncryption::DecryptImmediate(copy, std::nullopt, std::string("x"));
    return FormDataEncryption::QueryText(copy);
  }
};

TEST_F(InternalAnalyticsPostTest, FormEscapingUsesLowerCaseHex) {
  // A space becomes "+" and not "%20", while a real plus becomes "%2b", so the two stay distinct
  // on the way back. The accented letter is two UTF-8 bytes, and each byte is escaped by itself.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a b/c", "a+b%2fc"}, {"\xc3\xa9", "%c3%a9"}, {"\t", "%09"}, {"\x7f", "%7f"},
      {"+%&=", "%2b%25%26%3d"}, {"~*()-._AZaz09", "~*()-._AZaz09"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(FormDataEncryption::EscapeFormValue(in), out) << in;
    EXPECT_EQ(FormDataEncryption::UnescapeFormValue(out), in) << out;
  }
  for (const char c : std::string("@&;:<>=?\"'/\\!#%+$,{}|^[]`")) {
    const std::string escaped = FormDataEncryption::EscapeFormValue(std::string(1, c));
    // One input byte must give three characters: the percent sign and two hex digits.
    ASSERT_EQ(escaped.size(), 3u) << c;
    EXPECT_EQ(escaped[0], '%');
  }
}

TEST_F(InternalAnalyticsPostTest, SingleFieldModeJoinsTheFlaggedFieldsAndReverses) {
  // Only "k" is flagged, so it leaves its place and returns inside a new last field "x". Its text
  // before scrambling is "k=1&". Reversing appends the recovered pair at the end, so the order
  // becomes u, k and not the original k, u.
  FormData data{{"k", "1", true}, {"u", "2", false}};
  FormDataEncryption::EncryptImmediate(data, std::nullopt, std::string("x"));
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0], (FormDataEntry{"u", "2", false}));
  EXPECT_EQ(data[1].key, "x");
  EXPECT_NE(data[1].value, "k=1&");
  FormDataEncryption::DecryptImmediate(data, std::nullopt, std::string("x"));
  EXPECT_EQ(data, (FormData{{"u", "2", false}, {"k", "1", true}}));

  // With nothing flagged the list must stay as it is, without an empty "x" field being added.
  FormData unflagged{{"u", "2", false}};
  FormDataEncryption::EncryptImmediate(unflagged, std::nullopt, std::string("x"));
  EXPECT_EQ(unflagged, (FormData{{"u", "2", false}}));

  // Without a single-field name, each flagged entry has its own key and value scrambled where it
  // stands. The order therefore survives the round trip, unlike in the joined form.
  FormData perField{{"k", "1", true}, {"u", "2", false}};
  FormDataEncryption::EncryptImmediate(perField, std::nullopt, std::nullopt);
  EXPECT_NE(perField[0].key, "k");
  EXPECT_EQ(perField[1], (FormDataEntry{"u", "2", false}));
  FormDataEncryption::DecryptImmediate(perField, std::nullopt, std::nullopt);
  EXPECT_EQ(perField, (FormData{{"k", "1", true}, {"u", "2", false}}));
}

TEST_F(InternalAnalyticsPostTest, TheNineFieldsInOrder) {
  AnalyticsSystem_Internal internal;
  FormData data;
  internal.BuildFormData(data, "LevelComplete", AnalyticsData{{"LevelNum", int32_t{4}}});
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].key, "x");
  const std::string query = Unscrambled(data);
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // test.
  EXPECT_EQ(query.rfind("command=saveAnalytics&projectID=", 0), 0u) << query;
  EXPECT_NE(query.find("&platform=ANDROID&"), std::string::npos);
  EXPECT_NE(query.find("&userID=user-1&"), std::string::npos);
  EXPECT_NE(query.find("&deviceID=" + engine::SystemInfo::deviceUniqueIdentifier() + "&"), std::string::npos);
  // The parameters are the JSON text {"LevelNum":4} after form escaping: %7b and %7d are the
  // braces, %22 the quotes and %3a the colon.
  const std::string tail = "&eventID=LevelComplete&params=%7b%22LevelNum%22%3a4%7d&";
  // Guards the subtraction below: with a query shorter than the tail, the unsigned difference
  // would wrap and substr would throw.
  ASSERT_GE(query.size(), tail.size());
  EXPECT_EQ(query.substr(query.size() - tail.size()), tail);
}

TEST_F(InternalAnalyticsPostTest, ParamsJsonKeepsOrderAndLeavesOutAbsentValues) {
  // The values cover each number width: 1 shifted left by 40 is 1099511627776, which does not fit
  // 32 bits. The float 0.1f must print as 0.1, without the extra digits it would show when widened
  // to double. The empty value is left out and logs an error, while the other entries are still
  // written.
  const AnalyticsData data{{"b", true},          {"i", int32_t{-2}}, {"l", int64_t{1} << 40},
                           {"f", 0.1f},          {"d", 2.5},         {"s", std::string("a\"b")},
                           {"gone", std::monostate{}}};
  EXPECT_EQ(AnalyticsSystem_Internal::ParamsJson(data),
            R"({"b":true,"i":-2,"l":1099511627776,"f":0.1,"d":2.5,"s":"a\"b"})");
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[AnalyticsSystem_Internal] BuildFormData: Failed to convert value to"));
}

// The internal analytics endpoint on a loopback HTTPS server.
class TlsServer {
 public:
  explicit TlsServer(const std::filesystem::path& folder) : _tls(folder) {
    ok = _tls.ok;
    // Without a certificate no route is added and nothing starts, so port stays 0. The fixture
    // checks ok before it uses the port.
    if (!ok) return;
    _tls.server().Post("/api/actions.php", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread while the test reads the same lists, so both sides
      // take this mutex.
      std::lock_guard lock(_mutex);
      bodies.push_back(req.body);
      contentTypes.push_back(req.get_header_value("Content-Type"));
      // Only the latest post's fields are kept, whereas bodies and contentTypes grow with each
      // request.
      fields.clear();
      for (const auto& [k, v] : req.params) fields.emplace_back(k, v);
      res.status = status;
      if (status == 302) res.set_header("Location", "file:///etc/hostname");
      res.set_content("ok", "text/plain");
    });
    _tls.Start();
    port = _tls.port;
  }
  const std::string& cert() const { return _tls.cert(); }

  bool ok = false;
  int port = 0;
  int status = 200;
  std::mutex _mutex;
  std::vector<std::string> bodies;
  std::vector<std::string> contentTypes;
  std::vector<std::pair<std::string, std::string>> fields;

 private:
  // Declared last, so it is destroyed first, while the mutex and lists used by its handler still
  // exist.
  services_test::TlsLoopbackServer _tls;
};

class InternalAnalyticsServerTest : public InternalAnalyticsPostTest {
 protected:
  void SetUp() override {
    InternalAnalyticsPostTest::SetUp();
    _server = std::make_unique<TlsServer>(dataFolder());
    // A fatal assertion returns from SetUp at once, so the endpoint is never pointed at a server
    // that did not start.
    ASSERT_TRUE(_server->ok) << "openssl could not make the test certificate";
    AnalyticsSystem_Internal::SetEndpointHost("127.0.0.1:" + std::to_string(_server->port));
    engine::WebRequest::SetCaFile(_server->cert());
    // Events are refused without consent, so it is granted here and the consent tests change it
    // themselves.
    UserTrackingFacade::SetUserConsentGiven();
  }
  void TearDown() override {
    _server.reset();
    InternalAnalyticsPostTest::TearDown();
  }
  static VeltoEngine::GlobalDownloadQueue& Queue() { return *VeltoEngine::GlobalDownloadQueue::_pInstance(); }
  // Frames until the queue's analytics group has ended (bounded in real time).
  void WaitForPosts() {
    // The downloads advance with the frames, and the short sleep leaves real time for the network
    // and the server thread. The deadline keeps a stuck download from hanging the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Queue().IsAllDownloadsEnded(AnalyticsSystem_Internal::DOWNLOAD_QUEUE_GROUP_ID) &&
           std::chrono::steady_clock::now() < deadline) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Tells a finished group from an expired deadline, as the loop ends on either. A failure here
    // returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(Queue().IsAllDownloadsEnded(AnalyticsSystem_Internal::DOWNLOAD_QUEUE_GROUP_ID));
  }
  // Takes the server's mutex, which is not recursive, so a caller must not already hold it.
  size_t Received() {
    std::lock_guard lock(_server->_mutex);
    return _server->bodies.size();
  }
  std::unique_ptr<TlsServer> _server;
  AnalyticsSystem_Internal _internal;
};

TEST_F(InternalAnalyticsServerTest, ThePostArrivesAsOneScrambledFieldOverVerifiedTls) {
  EXPECT_TRUE(_internal.CustomEvent("LevelComplete", AnalyticsData{{"LevelNum", int32_t{4}}}));
  WaitForPosts();
  std::lock_guard lock(_server->_mutex);
  ASSERT_EQ(_server->bodies.size(), 1u);
  EXPECT_EQ(_server->contentTypes[0], "application/x-www-form-urlencoded");
  ASSERT_EQ(_server->fields.size(), 1u);
  EXPECT_EQ(_server->fields[0].first, "x");
  // The server has already undone the form escaping of the field, so its value can go straight
  // into a one-entry form and be unscrambled.
  const std::string query = Unscrambled(FormData{{"x", _server->fields[0].second, true}});
  const std::vector<std::string> keys = {"command", "projectID", "platform", "profile", "appVersion",
                                         "deviceID", "userID",    "eventID",  "params"};
  // The search for each key starts after the previous one, so the loop proves the order as well as
  // the presence of the nine keys.
  size_t at = 0;
  for (const std::string& key : keys) {
    const size_t found = query.find(key + "=", at);
    ASSERT_NE(found, std::string::npos) << key << " in " << query;
    at = found + key.size();
  }
  EXPECT_NE(query.find("&eventID=LevelComplete&params=%7b%22LevelNum%22%3a4%7d&"), std::string::npos);
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

// The post is a remote-only download on the global queue: a failed answer
// is retried by the download itself, and the back-end never learns of it.
TEST_F(InternalAnalyticsServerTest, FailedPostsAreRetriedByTheDownloadAndNothingGoesOutWithoutConsent) {
  // The first try plus the retries: each failed attempt that reaches the server leaves one body
  // there.
  const size_t attempts = static_cast<size_t>(VeltoEngine::DownloadRequest::MAX_RETRYS) + 1;
  struct Case {
    const char* what;
    int status;
    bool trustServer;
    size_t received;
  };
  // The redirect counts as a failure and is retried like the server error, so its target is never
  // accepted as an answer. With an untrusted certificate the TLS handshake fails before any
  // request is sent, so the handler sees nothing.
  const std::vector<Case> cases = {
      {"server error", 500, true, attempts},
      {"redirect to a file", 302, true, attempts},
      {"untrusted certificate", 200, false, 0},
  };
  for (const Case& c : cases) {
    log().Clear();
    {
      // The lock ends with this block. Held any longer, it would block the handler and the posts
      // could not finish.
      std::lock_guard lock(_server->_mutex);
      _server->bodies.clear();
      _server->status = c.status;
    }
    engine::WebRequest::SetCaFile(c.trustServer ? _server->cert() : "/nonexistent-ca.pem");
    // The result is true even for posts that will fail, because the failure comes only later,
    // inside the queue.
    EXPECT_TRUE(_internal.CustomEvent("E", {}));
    WaitForPosts();
    EXPECT_EQ(Received(), c.received) << c.what;
  }

  // The server is trusted and answers well again, so an empty result below can only come from the
  // denied consent.
  engine::WebRequest::SetCaFile(_server->cert());
  _server->status = 200;
  UserTrackingFacade::SetUserConsentDenied();
  {
    std::lock_guard lock(_server->_mutex);
    _server->bodies.clear();
  }
  _internal.CustomEvent("E", {});
  // Checked before any frame runs: a refused event never enters the queue, so the group has
  // nothing open.
  EXPECT_TRUE(Queue().IsAllDownloadsEnded(AnalyticsSystem_Internal::DOWNLOAD_QUEUE_GROUP_ID));
  WaitForPosts();
  EXPECT_EQ(Received(), 0u);
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "No user consent, not sent: E"));
}

TEST_F(InternalAnalyticsServerTest, NothingIsPostedUntilConsentIsGiven) {
  // Undetermined is the state of a first start, before the player answered.
  for (const auto state : {UserTrackingFacade::EUserConsentState::NOT_DETERMINED,
                           UserTrackingFacade::EUserConsentState::CONSENT_DENIED}) {
    SCOPED_TRACE(static_cast<int>(state));
    // Cleared for each state, so the warning must come from this pass and not from the one before.
    log().Clear();
    UserTrackingFacade::_pUserConsent(state);
    // A refused event still reports true. The warning and the empty queue are what show that it
    // was not sent.
    EXPECT_TRUE(_internal.CustomEvent("Early", {}));
    EXPECT_TRUE(Queue().IsAllDownloadsEnded(AnalyticsSystem_Internal::DOWNLOAD_QUEUE_GROUP_ID));
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "No user consent, not sent: Early"));
  }
  // Once given, the next event is the first and only post to arrive: the
  // refused ones were not kept to be sent later.
  UserTrackingFacade::SetUserConsentGiven();
  _internal.CustomEvent("Later", {});
  WaitForPosts();
  std::lock_guard lock(_server->_mutex);
  ASSERT_EQ(_server->bodies.size(), 1u);
  ASSERT_EQ(_server->fields.size(), 1u);
  EXPECT_NE(Unscrambled(FormData{{"x", _server->fields[0].second, true}}).find("&eventID=Later&"), std::string::npos);
}

TEST_F(InternalAnalyticsServerTest, CancellingTheGroupDropsQueuedPosts) {
  int pauser = 0;
  // The pause holds both posts in the queue, so the cancel meets them before they start. The
  // address of pauser identifies who paused, and the same address is passed again to resume.
  Queue().PauseDownloads(true, &pauser);
  _internal.CustomEvent("A", {});
  _internal.CustomEvent("B", {});
  EXPECT_FALSE(Queue().IsAllDownloadsEnded(AnalyticsSystem_Internal::DOWNLOAD_QUEUE_GROUP_ID));
  Queue().CancelDownloads(AnalyticsSystem_Internal::DOWNLOAD_QUEUE_GROUP_ID);
  Queue().PauseDownloads(false, &pauser);
  WaitForPosts();
  // Extra frames give a post that had survived the cancel a chance to arrive before the count is
  // checked.
  Frames(10);
  EXPECT_EQ(Received(), 0u);

  // Cancelling drops only what was queued at the time. A later event in the same group is posted
  // as usual.
  _internal.CustomEvent("C", {});
  WaitForPosts();
  EXPECT_EQ(Received(), 1u);
}

// The asynchronous per-field form, on a request's own list.
TEST_F(InternalAnalyticsPostTest, AsynchronousFormScramblesFlaggedEntriesInPlace) {

  // The length is 50 above the threshold, so this value is scrambled in slices over several frames
  // and not at once.
  const std::string longValue(BasicEncryption::CHARACTER_THRESHOLD + 50, 'v');
  const struct {
    const char* what;
    FormData fields;
  } cases[] = {
      {"only the second flagged", {{"a", "1", false}, {"b", "2", true}}},
      {"none flagged", {{"a", "1", false}}},
      {"a long value over frames", {{"k", longValue, true}, {"n", "3", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto request = std::make_shared<VeltoEngine::DownloadRequest_RemoteOnly>();
    request->formData = c.fields;
    int completions = 0;
    VeltoEngine::FormDataEncryption async(request, [&](VeltoEngine::DownloadRequest& done) {
      // The callback must hand back the very request that was passed in, as the entries are
      // changed on its own list.
      EXPECT_EQ(&done, request.get());
      ++completions;
    });
    // Completion may need several frames. The limit of 2000 makes a lost callback fail the
    // assertion below and not loop forever.
    for (int frame = 0; frame < 2000 && completions == 0; ++frame) Frame();
    ASSERT_EQ(completions, 1);
    ASSERT_EQ(request->formData.size(), c.fields.size());
    // Entries are compared by index because this form keeps count and order. Flagged ones must
    // decrypt separately, key and value, to what was sent, and unflagged ones must be untouched.
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const FormDataEntry& sent = c.fields[i];
      const FormDataEntry& now = request->formData[i];
      if (!sent.doEncrypt) {
        EXPECT_EQ(now, sent);
        continue;
      }
      EXPECT_NE(now.key, sent.key);
      EXPECT_EQ(BasicEncryption::DecryptImmediateFast(now.key), sent.key);
      ASSERT_TRUE(now.value.has_value());
      EXPECT_EQ(BasicEncryption::DecryptImmediateFast(*now.value), sent.value);
    }
  }
  EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(InternalAnalyticsPostTest, AsynchronousFormStopsWhenTheScramblerRefuses) {

  // The shared scrambler does one frame-sliced job at a time: a second long
  // text is refused, and the form stops without completing.
  bool firstDone = false;
  // Starts the job that keeps the shared scrambler busy. No frame runs before the form is created,
  // so this job is still unfinished when the form needs the scrambler.
  BasicEncryption::Instance()->encrypt(std::string(1000, 'a'), [&](const std::string&, bool) { firstDone = true; });
  auto request = std::make_shared<VeltoEngine::DownloadRequest_RemoteOnly>();
  // One character above the threshold is enough to need a frame-sliced job, which is refused here.
  request->formData = {{"k", std::string(BasicEncryption::CHARACTER_THRESHOLD + 1, 'v'), true}};
  int completions = 0;
  VeltoEngine::FormDataEncryption async(request, [&](VeltoEngine::DownloadRequest&) { ++completions; });
  for (int frame = 0; frame < 2000 && !firstDone; ++frame) Frame();
  // The scrambler is free again by now. The further frames show that the refused form is not taken
  // up again later.
  Frames(10);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Uh oh. Encryption failed!"));
  EXPECT_NE(request->formData[0].key, "k");  // the short key was already done
}

}  // namespace
