// Downloads over TLS from a loopback HTTPS server through the global
// download queue: trusted through the engine client's CA-file setting, and
// refused, with nothing cached, when the certificate is not trusted.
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
    _tls->Start();
  }
  void TearDown() override {
    _tls.reset();
    EngineTest::TearDown();
  }
  // One download of /file through the queue, to its end (bounded in real time).
  std::shared_ptr<DownloadRequest> Download() {
    auto request = std::make_shared<VeltoEngine::DownloadRequest_RemoteWCaching>();
    request->requestName = "file";
    request->requestUrl(_tls->Url("/file"));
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

}  // namespace
