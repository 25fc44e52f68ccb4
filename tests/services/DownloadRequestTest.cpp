// Downloads through the engine's HTTP client against a real loopback server:
// policies, cache files, freshness, retries, time-outs and bad input.
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/testing/EngineTest.h"
#include "services/net/DownloadCacheFiles.h"
#include "services/net/DownloadRequest.h"
#include "LoopbackServer.h"

namespace {

using VeltoEngine::DownloadRequest;
using Status = DownloadRequest::DownloadStatus;
using Location = DownloadRequest::DownloadLocation;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The temporary files a download of the cache file at `path` is filling.
std::vector<std::filesystem::path> PartialFilesOf(const std::string& path) {
  std::vector<std::filesystem::path> found;
  const std::filesystem::path whole(path);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(whole.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(whole.filename().string() + ".") && name.ends_with(".partial")) found.push_back(entry.path());
  }
  return found;
}

class DownloadRequestTest : public engine::testing::EngineTest {
 protected:
  services_test::LoopbackServer server;
  int successes = 0;
  int failures = 0;

  // Without a time-out unless one is given: the server's answers arrive in
  // real time, so a no-progress time-out on the test's clock would race them
  // on a busy machine. Only the tests of time-outs set one.
  template <typename T = DownloadRequest>
  std::shared_ptr<T> Make(const std::string& path, float timeout = -1.0f) {
    auto request = std::make_shared<T>();
    request->requestUrl(server.Url(path));
    request->requestName = path;
    request->doDebug = true;
    request->_requestTimeout = timeout;
    request->onSuccessCallBack.Add([this](DownloadRequest&) { ++successes; });
    request->onFailCallback.Add([this](DownloadRequest&) { ++failures; });
    return request;
  }
  bool PassEnded(int before) const { return successes + failures != before; }
  // Frames, each moving the clock by what `clockStep` says (0 to hold it),
  // until the pass ends; the real-time bound only guards against a hang.
  void RunUntilEnded(int before, const std::function<double()>& clockStep) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!PassEnded(before) && std::chrono::steady_clock::now() < deadline) {
      StepFrame(clockStep());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Sends and waits for the pass to end, the clock held.
  void Pass(const std::shared_ptr<DownloadRequest>& request) {
    const int before = successes + failures;
    request->Send();
    RunUntilEnded(before, [] { return 0.0; });
  }
  // Sends and runs frames of 0.05 s of clock time each, with a little real
  // time for the server's bytes, until the pass ends or `seconds` of clock
  // time pass: for what must hold however long the clock runs.
  void PassFor(const std::shared_ptr<DownloadRequest>& request, double seconds, int realMillisPerFrame = 2) {
    const int before = successes + failures;
    request->Send();
    for (double t = 0; t < seconds && !PassEnded(before); t += 0.05) {
      StepFrame(0.05);
      std::this_thread::sleep_for(std::chrono::milliseconds(realMillisPerFrame));
    }
  }
  // Sends a request to a route that never answers whole, moving the clock
  // only once the server has seen the current attempt, so that every attempt
  // reaches it before its time-out, however slow the machine.
  void PassTimingOut(const std::shared_ptr<DownloadRequest>& request, const std::string& route) {
    const int before = successes + failures;
    const int hitsBefore = server.Hits(route);
    request->Send();
    RunUntilEnded(before, [&] { return server.Hits(route) - hitsBefore > request->numAttempts ? 0.05 : 0.0; });
  }
};

TEST_F(DownloadRequestTest, CacheFreshnessDecidesBetweenTheStoredCopyAndTheNetwork) {
  const struct {
    const char* cacheControl;
    int hitsAfterSecondPass;
    Location secondLocation;
  } cases[] = {
      {"max-age%3D3600", 1, Location::LOCAL_PERSISTANT},
      {"public,%20max-age%3D3600,%20must-revalidate", 1, Location::LOCAL_PERSISTANT},
      {"no-cache", 2, Location::REMOTE},
      {"max-age%3D60,%20no-store", 2, Location::REMOTE},
      {nullptr, 1, Location::LOCAL_PERSISTANT},  // no cache-control: the copy never goes stale
  };
  int hits = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cacheControl ? c.cacheControl : "(none)");
    const std::string path = std::string("/ok") + (c.cacheControl ? std::string("?cc=") + c.cacheControl : "?plain=1");
    auto first = Make(path);
    Pass(first);
    ASSERT_EQ(first->_pCurrentStatus(), Status::SUCCEEDED);
    EXPECT_EQ(first->_pDownloadLocation(), Location::REMOTE);
    EXPECT_EQ(ReadFile(first->localFilePath()), server.body);
    // The quoted ETag is written as it is, so it pairs wrongly on reading
    // (an empty value); Cache-Control after it is still found.
    VeltoEngine::ResponseHeaders stored;
    VeltoEngine::DownloadCacheFiles::ReadHeaderFileText(ReadFile(first->persistantHeaderInfoFilePath()), stored);
    ASSERT_NE(stored.Find("ETag"), nullptr);
    EXPECT_EQ(*stored.Find("etag"), "");
    EXPECT_EQ(stored.Contains("Cache-Control"), c.cacheControl != nullptr);

    server.body = "second body";
    auto second = Make(path);
    Pass(second);
    EXPECT_EQ(second->_pCurrentStatus(), Status::SUCCEEDED);
    EXPECT_EQ(second->_pDownloadLocation(), c.secondLocation);
    hits += c.hitsAfterSecondPass;
    EXPECT_EQ(server.Hits("/ok"), hits);
    const std::string expected = c.secondLocation == Location::REMOTE ? "second body" : "the body bytes";
    EXPECT_EQ(*second->_pResponseString(), expected);
    EXPECT_EQ(ReadFile(second->localFilePath()), expected);
    server.body = "the body bytes";
  }
  EXPECT_EQ(successes, 10);
  EXPECT_EQ(failures, 0);
}

TEST_F(DownloadRequestTest, AStaleCopyByItsDateIsFetchedAgain) {
  auto first = Make("/ok?cc=max-age%3D3600&date=Sun,%2006%20Nov%201994%2008:49:37%20GMT");
  Pass(first);
  ASSERT_EQ(first->_pCurrentStatus(), Status::SUCCEEDED);
  auto second = Make("/ok?cc=max-age%3D3600&date=Sun,%2006%20Nov%201994%2008:49:37%20GMT");
  Pass(second);
  EXPECT_EQ(second->_pDownloadLocation(), Location::REMOTE);
  EXPECT_EQ(server.Hits("/ok"), 2);
  EXPECT_EQ(successes, 2);
}

TEST_F(DownloadRequestTest, FailuresAreRetriedThenReportedAndNeverReplaceAGoodCopy) {
  const struct {
    const char* path;
    const char* route;
    const char* logged;
    bool timesOut;
    const char* cachedAfter;
  } cases[] = {
      {"/status/404", "/status", "Error [HTTP/1.1 404]", false, "good"},
      {"/status/500", "/status", "Error [HTTP/1.1 500]", false, "good"},
      // A partial answer is stored like any other before it is retried.
      {"/partial", "/partial", "Download had response code 206 ( partial content )", false, "part"},
      {"/stall", "/stall", "Timed out after [0.3] seconds.", true, "good"},
      {"/redirect-file", "/redirect-file", "Error [", false, "good"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = Make(c.path, c.timesOut ? 0.3f : -1.0f);
    // A good copy that is out of date: the failed refresh must leave it be.
    ASSERT_TRUE(VeltoEngine::DownloadCacheFiles::EnsureFolder(request->dataPath()));
    std::string error;
    ASSERT_TRUE(VeltoEngine::DownloadCacheFiles::WriteFileReplacing(request->localFilePath(), "good", error));
    ASSERT_TRUE(VeltoEngine::DownloadCacheFiles::WriteFileReplacing(
        request->persistantHeaderInfoFilePath(), "{\r\n\t\"Cache-Control\":\"no-cache\"\r\n}", error));
    const int before = server.Hits(c.route);
    const int failuresBefore = failures;
    if (c.timesOut) PassTimingOut(request, c.route);
    else Pass(request);
    EXPECT_EQ(request->_pCurrentStatus(), Status::FAILED);
    EXPECT_EQ(failures, failuresBefore + 1);
    EXPECT_EQ(server.Hits(c.route) - before, 4);
    EXPECT_TRUE(log().Contains(c.logged));
    EXPECT_EQ(ReadFile(request->localFilePath()), c.cachedAfter);
  }
  EXPECT_EQ(successes, 0);
}

// Without the network a stale copy cannot be replaced: the pass fails, yet
// the status still reads SUCCEEDED and the stale content stays readable.
TEST_F(DownloadRequestTest, AStaleCopyWithoutTheNetworkFailsWithItsContentReadable) {
  auto request = Make("/ok?stale=1");
  request->doRemoteDownload = false;
  ASSERT_TRUE(VeltoEngine::DownloadCacheFiles::EnsureFolder(request->dataPath()));
  std::string error;
  ASSERT_TRUE(VeltoEngine::DownloadCacheFiles::WriteFileReplacing(request->localFilePath(), "stale", error));
  ASSERT_TRUE(VeltoEngine::DownloadCacheFiles::WriteFileReplacing(
      request->persistantHeaderInfoFilePath(), "{\r\n\t\"Cache-Control\":\"no-cache\"\r\n}", error));
  Pass(request);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(log().Contains("Unable to download local file."));
  EXPECT_EQ(request->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_EQ(request->_pDownloadLocation(), Location::LOCAL_PERSISTANT);
  EXPECT_EQ(request->_pResponseString(), std::optional<std::string>("stale"));
  EXPECT_EQ(server.Hits("/ok"), 0);
}

// A subclass that records what post-processing finds on disk.
class CheckingRequest : public VeltoEngine::DownloadRequest_RemoteWCaching {
 public:
  std::string cachedAtPostProcess;
  bool headerFileAtPostProcess = false;

 protected:
  void postProcessResponse() override {
    cachedAtPostProcess = ReadFile(localFilePath());
    headerFileAtPostProcess = std::filesystem::exists(persistantHeaderInfoFilePath());
    onPostProcessComplete();
  }
};

TEST_F(DownloadRequestTest, TheCacheFilesAreWrittenBeforePostProcessing) {
  server.body = "fresh body";
  auto request = Make<CheckingRequest>("/ok?cc=max-age%3D60");
  Pass(request);
  ASSERT_EQ(request->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_EQ(request->cachedAtPostProcess, "fresh body");
  EXPECT_TRUE(request->headerFileAtPostProcess);
}

TEST_F(DownloadRequestTest, TexturesAreDecodedAndAnEightByEightOneFailsWhenAsked) {
  const auto png = [this](int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width * height * 4), 200);
    const std::string path = (dataFolder() / ("image" + std::to_string(width) + ".png")).string();
    EXPECT_TRUE(engine::ImageFile::SavePng(image, path));
    return ReadFile(path);
  };
  const struct {
    const char* what;
    std::string body;
    bool fail8x8;
    Status status;
    int hits;
    int width;  // 0: no texture
  } cases[] = {
      {"8x8 counts as failed when asked", png(8, 8), true, Status::FAILED, 4, 8},
      {"8x8 kept otherwise", png(8, 8), false, Status::SUCCEEDED, 1, 8},
      {"16x8 kept when asked", png(16, 8), true, Status::SUCCEEDED, 1, 16},
      {"not an image: no texture", "not an image", true, Status::SUCCEEDED, 1, 0},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.body = c.body;
    const std::string path = "/ok?texture=" + std::to_string(++round);
    auto request = Make<VeltoEngine::DownloadRequest_RemoteOnly>(path);
    request->SetAssetType(DownloadRequest::EDownloadAssetType::TEXTURE);
    request->doFail8x8Textures = c.fail8x8;
    const int before = server.Hits("/ok");
    Pass(request);
    EXPECT_EQ(request->_pCurrentStatus(), c.status);
    EXPECT_EQ(server.Hits("/ok") - before, c.hits);
    const engine::Texture2D* texture = request->_pResponseTexture();
    if (c.width == 0) {
      EXPECT_EQ(texture, nullptr);
      continue;
    }
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), c.width);
    EXPECT_EQ(texture->height(), 8);
    EXPECT_EQ(texture->GetPixel(0, 0).r, texture->GetPixel(c.width - 1, 7).r);
  }
  EXPECT_TRUE(log().Contains("Download had 8x8 pixel texture. Assuming failed/corrupt download."));
}

TEST_F(DownloadRequestTest, ProgressKeepsASlowBodyAliveAndNoTimeoutWaits) {
  // The server's 20 bytes come 40 ms apart without a known length. The
  // clock runs on while each next byte is awaited, up to 0.2 s past the
  // last one the request saw, never up to the 0.3 s time-out however slowly
  // the bytes come; in all the body takes far longer than 0.3 s of clock.
  auto trickle = Make("/trickle", 0.3f);
  trickle->doVerboseDebug = true;
  auto progressSeen = [this] {
    size_t seen = 0;
    for (const engine::LogCapture::Entry& entry : log().Entries())
      if (entry.message.find("Updating progress [") != std::string::npos) ++seen;
    return seen;
  };
  size_t lastSeen = 0;
  double sinceProgress = 0;
  double clockRun = 0;
  const int before = successes + failures;
  trickle->Send();
  RunUntilEnded(before, [&] {
    if (const size_t seen = progressSeen(); seen != lastSeen) {
      lastSeen = seen;
      sinceProgress = 0;
    }
    if (sinceProgress >= 0.2) return 0.0;
    sinceProgress += 0.05;
    clockRun += 0.05;
    return 0.05;
  });
  EXPECT_GT(clockRun, 1.0);
  EXPECT_EQ(trickle->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_EQ(*trickle->_pResponseString(), std::string(20, 't'));
  EXPECT_EQ(server.Hits("/trickle"), 1);

  auto patient = Make("/stall", -1.0f);
  PassFor(patient, 5);
  EXPECT_EQ(patient->_pCurrentStatus(), Status::DOWNLOADING);
  EXPECT_EQ(server.Hits("/stall"), 1);
}

// A body that drips in, one byte every 100 ms of real time with frames at
// about real speed: each byte resets the no-progress timer, and only the
// low-speed limit (small here) ends each transfer; the pass then fails.
TEST_F(DownloadRequestTest, ADripFedBodyIsAbandonedAtTheLowSpeedLimit) {
  auto drip = Make("/drip", 5.0f);
  drip->lowSpeedBytesPerSecond = 1000;
  drip->lowSpeedSeconds = 1;
  drip->maxAttempts = 1;
  EXPECT_EQ(DownloadRequest().lowSpeedBytesPerSecond, DownloadRequest::DEFAULT_LOW_SPEED_BYTES_PER_SECOND);
  const int before = successes + failures;
  drip->Send();
  // Frames at about real speed, so that the clock never outruns the drip.
  RunUntilEnded(before, [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0.05;
  });
  EXPECT_EQ(drip->_pCurrentStatus(), Status::FAILED);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(server.Hits("/drip"), 2);
  EXPECT_TRUE(log().Contains("Operation too slow"));
  EXPECT_FALSE(log().Contains("Timed out after"));
  EXPECT_FALSE(std::filesystem::exists(drip->localFilePath()));
}

TEST_F(DownloadRequestTest, RetriesThatSucceed) {
  server.partialThenOk = true;
  auto partial = Make("/partial");
  Pass(partial);
  EXPECT_EQ(partial->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_EQ(partial->numAttempts, 1);
  EXPECT_EQ(ReadFile(partial->localFilePath()), server.body);

  auto dropped = Make("/drop-then-ok");
  Pass(dropped);
  EXPECT_EQ(dropped->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_EQ(server.Hits("/drop-then-ok"), 2);
  EXPECT_EQ(*dropped->_pResponseString(), server.body);
  EXPECT_EQ(successes, 2);
}

TEST_F(DownloadRequestTest, ADownloadDroppedMidwayLeavesNoFile) {
  auto request = Make("/stall", -1.0f);
  const std::string path = request->localFilePath();
  request->Send();
  StepFrames(10, 0.05);
  ASSERT_EQ(request->_pCurrentStatus(), Status::DOWNLOADING);
  request.reset();
  StepFrames(5, 0.05);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(PartialFilesOf(path).empty());
  EXPECT_FALSE(std::filesystem::exists(VeltoEngine::DownloadCacheFiles::HeaderInfoPath(path)));
  EXPECT_EQ(successes + failures, 0);
}

// A large body goes to its cache file as it arrives and is flushed to disk
// off the frame; the request ends once the file is in place. Dropped after
// the whole body arrived but before it was reported, it leaves nothing.
TEST_F(DownloadRequestTest, ALargeBodyIsStreamedToItsCacheFile) {
  server.body.clear();
  for (size_t i = 0; server.body.size() < 3 * DownloadRequest::FLUSH_OFF_THREAD_BYTES; ++i)
    server.body += std::to_string(i) + ",";
  // The clock held: the cache files' max-age never runs out mid-test.
  auto runUntil = [this](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      StepFrame(0);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  };

  auto request = Make("/ok?cc=max-age%3D60");
  request->Send();
  runUntil([&] { return successes + failures > 0; });
  ASSERT_EQ(request->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_EQ(ReadFile(request->localFilePath()), server.body);
  EXPECT_EQ(*request->_pResponseString(), server.body);
  EXPECT_TRUE(PartialFilesOf(request->localFilePath()).empty());
  EXPECT_TRUE(std::filesystem::exists(request->persistantHeaderInfoFilePath()));

  auto dropped = Make("/ok?cc=max-age%3D60&second=1");
  const std::string path = dropped->localFilePath();
  dropped->Send();
  std::error_code ec;
  runUntil([&] {
    const auto partial = PartialFilesOf(path);
    return partial.size() == 1 && std::filesystem::file_size(partial[0], ec) == server.body.size();
  });
  ASSERT_EQ(successes, 1);
  dropped.reset();
  StepFrames(3, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(PartialFilesOf(path).empty());
  EXPECT_EQ(successes + failures, 1);
}

// Two caching downloads of one URL at once, small bodies stored at once and
// large ones flushed off the frame: each fills a temporary file of its own,
// both succeed, and the cache file holds the whole body.
TEST_F(DownloadRequestTest, TwoCachingDownloadsOfOneUrlAtOnceBothSucceed) {
  std::string large;
  for (size_t i = 0; large.size() < 2 * DownloadRequest::FLUSH_OFF_THREAD_BYTES; ++i) large += std::to_string(i) + ";";
  for (const std::string& body : {std::string("a small body"), large}) {
    SCOPED_TRACE(body.size());
    server.Serve(body, "max-age=3600", false);
    const std::string path = "/files/same?size=" + std::to_string(body.size());
    auto first = Make<VeltoEngine::DownloadRequest_RemoteWCaching>(path, 5.0f);
    auto second = Make<VeltoEngine::DownloadRequest_RemoteWCaching>(path, 5.0f);
    const int before = successes + failures;
    first->Send();
    second->Send();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (successes + failures < before + 2 && std::chrono::steady_clock::now() < deadline) {
      StepFrame(0.002);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(first->_pCurrentStatus(), Status::SUCCEEDED);
    EXPECT_EQ(second->_pCurrentStatus(), Status::SUCCEEDED);
    EXPECT_EQ(ReadFile(first->localFilePath()), body);
    EXPECT_TRUE(PartialFilesOf(first->localFilePath()).empty());
  }
  EXPECT_EQ(server.Hits("/files"), 4);
  EXPECT_EQ(failures, 0);
}

TEST_F(DownloadRequestTest, PoliciesDecideWhichSourcesAreUsed) {
  // The network only: nothing read or written on disk.
  auto remoteOnly = Make<VeltoEngine::DownloadRequest_RemoteOnly>("/ok?cc=max-age%3D3600");
  Pass(remoteOnly);
  EXPECT_EQ(remoteOnly->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_FALSE(std::filesystem::exists(remoteOnly->localFilePath()));
  EXPECT_FALSE(std::filesystem::exists(remoteOnly->persistantHeaderInfoFilePath()));

  // The network with caching: fetched even with a fresh copy, and stored.
  auto caching = Make<VeltoEngine::DownloadRequest_RemoteWCaching>("/ok?cc=max-age%3D3600");
  Pass(caching);
  auto cachingAgain = Make<VeltoEngine::DownloadRequest_RemoteWCaching>("/ok?cc=max-age%3D3600");
  Pass(cachingAgain);
  EXPECT_EQ(cachingAgain->_pDownloadLocation(), Location::REMOTE);
  EXPECT_EQ(server.Hits("/ok"), 3);
  EXPECT_TRUE(std::filesystem::exists(caching->localFilePath()));
  EXPECT_TRUE(std::filesystem::exists(caching->persistantHeaderInfoFilePath()));

  // Local copies only: none there, then the packaged one.
  auto localOnly = Make<VeltoEngine::DownloadRequest_LocalOnly>("/packaged.bin");
  Pass(localOnly);
  EXPECT_EQ(localOnly->_pCurrentStatus(), Status::FAILED);
  // Four tries of the packaged copy before giving up.
  int packagedTries = 0;
  for (const auto& entry : log().Entries())
    packagedTries += entry.message.find("Error [No local file at") != std::string::npos ? 1 : 0;
  EXPECT_EQ(packagedTries, 4);
  EXPECT_TRUE(log().Contains("Unable to download local file."));
  EXPECT_EQ(failures, 1);

  const std::filesystem::path content = dataFolder() / "packaged-content";
  std::filesystem::create_directories(content);
  engine::Paths::SetContentPath(content.string());
  auto packaged = Make<VeltoEngine::DownloadRequest_LocalOnly>("/packaged.bin");
  std::ofstream(content / packaged->fileName(), std::ios::binary) << "packaged bytes";
  Pass(packaged);
  EXPECT_EQ(packaged->_pCurrentStatus(), Status::SUCCEEDED);
  EXPECT_EQ(packaged->_pDownloadLocation(), Location::LOCAL_STREAMING);
  EXPECT_EQ(*packaged->_pResponseString(), "packaged bytes");
  EXPECT_EQ(failures, 1);
}

TEST_F(DownloadRequestTest, RequestShapeFollowsFormBodyAndHeaders) {
  const struct {
    bool form;
    const char* body;
    const char* expected;
  } cases[] = {
      {true, "", "POST|application/x-www-form-urlencoded|a=1&b=x+y|one|two"},
      {false, "{\"k\":1}", "POST|application/json|{\"k\":1}|one|two"},
      {true, "{\"ignored\":1}", "POST|application/x-www-form-urlencoded|a=1&b=x+y|one|two"},
      {false, "", "GET|||one|two"},
  };
  for (const auto& c : cases) {
    auto request = Make<VeltoEngine::DownloadRequest_RemoteOnly>("/echo");
    if (c.form) request->formData = {{"a", "1", false}, {"b", "x y", false}};
    request->_postData = c.body;
    request->formHeaders = {{"X-One", "one"}, {"X-Two", "two"}};
    Pass(request);
    EXPECT_EQ(request->_pResponseString().value_or("?"), c.expected);
  }
  auto injected = Make<VeltoEngine::DownloadRequest_RemoteOnly>("/echo");
  injected->formHeaders = {{"X-One", "one\r\nX-Two: forged"}};
  Pass(injected);
  EXPECT_EQ(injected->_pResponseString().value_or("?"), "GET||||");
}

TEST_F(DownloadRequestTest, AnUnwritableCacheEndsInErrorWithoutRetry) {
  auto request = Make("/ok?cc=max-age%3D60");
  const std::string blocker = (dataFolder() / "blocked").string();
  std::ofstream(blocker) << "a file where the cache folder should be";
  request->dataPath(blocker + "/cache");
  Pass(request);
  EXPECT_EQ(request->_pCurrentStatus(), Status::ERROR);
  EXPECT_TRUE(request->_pHasEncounteredFatalError());
  EXPECT_EQ(server.Hits("/ok"), 1);
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "Failed to Create directory, EXEPTION: "));
}

TEST_F(DownloadRequestTest, ABodyPastTheCapFails) {
  auto request = Make("/ok");
  request->maxBodyBytes = 4;
  Pass(request);
  EXPECT_EQ(request->_pCurrentStatus(), Status::FAILED);
  EXPECT_FALSE(std::filesystem::exists(request->localFilePath()));
}

TEST_F(DownloadRequestTest, ResultActionsRunOnceEitherWayAndCannotBeRemoved) {
  for (const char* path : {"/ok", "/status/404"}) {
    auto request = Make(path);
    int results = 0;
    request->AddOnResult([&] { ++results; });
    Pass(request);
    EXPECT_EQ(results, 1) << path;
    EXPECT_THROW(request->RemoveOnResult([] {}), std::logic_error);
  }
}

TEST(DownloadRequestNamesTest, UrlsAndStatusLines) {
  DownloadRequest request;
  request.dataPath("/data");
  request._pOnParseUrl = [](std::string& url) { url += "?v=2"; };
  request.requestUrl("files/level1.bundle");
  EXPECT_EQ(request.requestUrl(), "files/level1.assetbundle?v=2");
  EXPECT_EQ(request.fileName(), "files_level1_assetbundle_v_2");
  EXPECT_EQ(request.localFilePath(), "/data/files_level1_assetbundle_v_2");
  EXPECT_EQ(request.persistantHeaderInfoFilePath(), "/data/files_level1_assetbundle_v_2_headerInfo.txt");
  request.formData = {{"a", "1", false}, {"b", "x y", false}};
  EXPECT_EQ(request._pRequestURLWithFormData(), "files/level1.assetbundle?v=2?a=1&b=x y");
  EXPECT_EQ(request.FindFormData("b", "none"), "x y");
  EXPECT_EQ(request.FindFormData("c", "none"), "none");

  const struct {
    const char* line;
    int code;
  } cases[] = {{"HTTP/1.1 200 OK", 200}, {"HTTP/1.1 abc OK", 0}, {"garbage", 0}, {"HTTP/2 200", 0}};
  for (const auto& c : cases) EXPECT_EQ(DownloadRequest::parseResponseCode(c.line), c.code) << c.line;
}

}  // namespace
