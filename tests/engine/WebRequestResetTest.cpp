#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/EngineReset.h"
#include "engine/net/WebRequest.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::HttpClient;
using engine::WebRequest;

// A loopback server whose one page answers only when the test lets it.
class WebRequestResetTest : public engine::testing::EngineTest {
 protected:
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<bool> release{false};
  std::atomic<int> served{0};

  void SetUp() override {
    EngineTest::SetUp();
    server.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      res.set_content("late", "text/plain");
      ++served;
    });
    server.set_keep_alive_max_count(1);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    release = true;
    server.stop();
    thread.join();
    EngineTest::TearDown();
  }
};

TEST_F(WebRequestResetTest, ResetAbortsRunningTransfersAndTheirCompletionNeverArrives) {
  int completions = 0;
  auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/held");
  request->completed.Add([&completions](WebRequest*) { ++completions; });
  request->Send();
  // Until the server has the request, so that the transfer is really under way.
  for (int i = 0; i < 400 && HttpClient::ActiveCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  StepFrame();
  ASSERT_EQ(HttpClient::ActiveCount(), 1u);

  engine::ResetEngine();  // what the fixture does between tests
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
  EXPECT_EQ(request->result(), engine::WebRequestResult::Aborted);

  // The server answers now; the next test's frames must not hear of it.
  release = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    HttpClient::Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(request->text(), "");
}

}  // namespace
