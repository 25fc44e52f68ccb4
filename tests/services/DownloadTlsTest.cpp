// Downloads over TLS from a loopback HTTPS server through the global
// download queue: trusted through the engine client's CA-file setting,
// refused, with nothing cached, when the certificate is not trusted, and
// never carried on over plain http by a redirect.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/net/WebRequest.h"
#include "engine/testing/EngineTest.h"
#include "services/net/DownloadRequest.h"
#include "services/net/GlobalDownloadQueue.h"
#include "LoopbackServer.h"
#include "TlsLoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using VeltoEngine::DownloadRequest;
using Status = DownloadRequest::DownloadStatus;

const char* const kBody = "bytes over tls";

class DownloadTlsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _tls = std::make_unique<services_test::TlsLoopbackServer>(dataFolder());
    ASSERT_TRUE(_tls->ok) << "openssl could not make the test certificate";
    _tls->server().Get("/file", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content(kBody, "application/octet-stream");
    });
    // Redirects: to a path of the same server, and to the plain server.
    _tls->server().Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file", 302); });
    auto toPlain = [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      res.set_redirect(_plain.Url("/echo"), std::stoi(req.get_param_value("status")));
    };
    _tls->server().Get("/to-plain", toPlain);
    _tls->server().Post("/to-plain", toPlain);
    _tls->Start();
  }
  void TearDown() override {
    _tls.reset();
    EngineTest::TearDown();
  }
  // One download of /file through the queue, to its end (bounded in real time).
  template <typename T = VeltoEngine::DownloadRequest_RemoteWCaching>
  std::shared_ptr<DownloadRequest> Download(const std::string& path = "/file",
                                            const std::vector<VeltoEngine::FormDataEntry>& form = {}) {
    auto request = std::make_shared<T>();
    request->requestName = "file";
    request->requestUrl(_tls->Url(path));
    request->formData = form;
    bool ended = false;
    request->onSuccessCallBack.Add([&](DownloadRequest&) { ended = true; });
    request->onFailCallback.Add([&](DownloadRequest&) { ended = true; });
    EXPECT_GE(VeltoEngine::GlobalDownloadQueue::_pInstance()->Download(request), 0);
    // The clock held, so no no-progress time-out races the real-time server.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      StepFrame(0);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(ended);
    return request;
  }
  services_test::LoopbackServer _plain;
  std::unique_ptr<services_test::TlsLoopbackServer> _tls;
  std::atomic<int> hits{0};
};

TEST_F(DownloadTlsTest, ATrustedServersDownloadIsCached) {
  engine::WebRequest::SetCaFile(_tls->cert());
  const auto request = Download();
  ASSERT_EQ(request->_pCurrentStatus(), Status::SUCCEEDED) << request->_pErrorString().value_or("");
  std::ifstream in(request->localFilePath(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), kBody);
  EXPECT_TRUE(fs::exists(request->persistantHeaderInfoFilePath()));
  EXPECT_EQ(hits, 1);
}

TEST_F(DownloadTlsTest, AnUntrustedCertificateIsRefusedAndNothingIsCached) {
  std::string otherCert, otherKey;
  ASSERT_TRUE(services_test::MakeLoopbackCertificate(dataFolder(), "other", otherCert, otherKey));
  const struct {
    const char* what;
    std::string caFile;
  } cases[] = {
      {"the system's authorities", ""},
      {"another certificate for the same address", otherCert},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::WebRequest::SetCaFile(c.caFile);
    const auto request = Download();
    EXPECT_EQ(request->_pCurrentStatus(), Status::FAILED);
    const std::string error = request->_pErrorString().value_or("");
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(request->localFilePath()));
    EXPECT_FALSE(fs::exists(request->persistantHeaderInfoFilePath()));
  }
  EXPECT_EQ(hits, 0);
}

// The internal analytics post (a form post that caches nothing) and a
// cached download both stop at a redirect to http, whether it keeps the
// method and body (307, 308) or turns them into a GET (302, 303); the plain
// server never hears from them, and nothing is cached. A redirect that
// stays on https is followed.
TEST_F(DownloadTlsTest, ARedirectThatLeavesHttpsIsRefused) {
  engine::WebRequest::SetCaFile(_tls->cert());
  const auto followed = Download("/hop");
  ASSERT_EQ(followed->_pCurrentStatus(), Status::SUCCEEDED) << followed->_pErrorString().value_or("");
  EXPECT_EQ(*followed->_pResponseString(), kBody);

  const std::vector<VeltoEngine::FormDataEntry> ids = {{"deviceID", "device-1", false}, {"userID", "user-1", false}};
  for (const char* status : {"302", "303", "307", "308"}) {
    SCOPED_TRACE(status);
    const std::string path = std::string("/to-plain?status=") + status;
    const auto post = Download<VeltoEngine::DownloadRequest_RemoteOnly>(path, ids);
    EXPECT_EQ(post->_pCurrentStatus(), Status::FAILED);
    EXPECT_EQ(post->_pErrorString().value_or(""), "A redirect that leaves https was refused");
    const auto cached = Download(path);
    EXPECT_EQ(cached->_pCurrentStatus(), Status::FAILED);
    EXPECT_FALSE(fs::exists(cached->localFilePath()));
    EXPECT_FALSE(fs::exists(cached->persistantHeaderInfoFilePath()));
  }
  EXPECT_EQ(_plain.Hits("/echo"), 0);
  EXPECT_EQ(hits, 1 + 4 * 2 * 4);  // the followed hop, then four attempts each
}

}  // namespace
