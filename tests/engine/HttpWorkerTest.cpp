// The HTTP client's worker thread against a real loopback server: every
// request ends exactly once, on the main thread, whatever happens to it on
// the way (aborted, dropped, a failing disk, the client torn down).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../services/LoopbackServer.h"
#include "engine/core/EngineReset.h"
#include "engine/net/WebRequest.h"
#include "engine/testing/EngineTest.h"

namespace {

using engine::HttpClient;
using engine::WebRequest;
using engine::WebRequestResult;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A body of `bytes` bytes of a pattern, so that a lost or repeated piece shows.
std::string PatternBody(size_t bytes) {
  std::string body(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return body;
}

class HttpWorkerTest : public engine::testing::EngineTest {
 protected:
  services_test::LoopbackServer server;

  // A request whose completions are counted, and checked to arrive on the
  // thread that runs the frames.
  struct Watched {
    std::shared_ptr<WebRequest> request;
    int completions = 0;
    bool offThread = false;
  };
  std::unique_ptr<Watched> Watch(std::shared_ptr<WebRequest> request) {
    auto watched = std::make_unique<Watched>();
    watched->request = std::move(request);
    const std::thread::id main = std::this_thread::get_id();
    watched->request->completed.Add([w = watched.get(), main](WebRequest*) {
      ++w->completions;
      w->offThread |= std::this_thread::get_id() != main;
    });
    return watched;
  }
  // Steps frames until `done` holds; the real-time bound only guards against a hang.
  template <typename Done>
  void StepUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      StepFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

// Many requests at once, in memory and into files, some aborted at once,
// some aborted or dropped while their answer stalls: each of the others
// completes once with its whole body, each aborted one once as Aborted, a
// dropped one never; the completions all arrive on the main thread.
TEST_F(HttpWorkerTest, EveryRequestEndsOnceWithItsOwnBody) {
  const std::string body = PatternBody(3u << 20);
  server.Serve(body, "max-age=60", false);
  enum class Fate { Completes, AbortedAtOnce, AbortedWhileStalled, DroppedWhileStalled };
  std::vector<std::unique_ptr<Watched>> requests;
  std::vector<Fate> fates;
  std::vector<std::string> files;
  for (int i = 0; i < 24; ++i) {
    const Fate fate = i % 8 == 3   ? Fate::AbortedAtOnce
                      : i % 8 == 5 ? Fate::AbortedWhileStalled
                      : i % 8 == 7 ? Fate::DroppedWhileStalled
                                   : Fate::Completes;
    const bool stalls = fate == Fate::AbortedWhileStalled || fate == Fate::DroppedWhileStalled;
    auto request = WebRequest::Get(server.Url(stalls ? "/stall" : "/files/" + std::to_string(i)));
    const bool toFile = i % 2 == 0;
    files.push_back(toFile ? (dataFolder() / ("body" + std::to_string(i))).string() : "");
    if (toFile) request->SetBodyFile(files.back());
    fates.push_back(fate);
    requests.push_back(Watch(std::move(request)));
    requests.back()->request->Send();
    if (fate == Fate::AbortedAtOnce) requests.back()->request->Abort();
  }
  // The stalled answers have sent their first bytes and no more.
  auto stalledStarted = [&] {
    for (size_t i = 0; i < requests.size(); ++i) {
      const bool stalls = fates[i] == Fate::AbortedWhileStalled || fates[i] == Fate::DroppedWhileStalled;
      if (stalls && requests[i]->request->downloadedBytes() < 10) return false;
    }
    return true;
  };
  StepUntil(stalledStarted);
  ASSERT_TRUE(stalledStarted());
  for (size_t i = 0; i < requests.size(); ++i) {
    if (fates[i] == Fate::AbortedWhileStalled) requests[i]->request->Abort();
    if (fates[i] == Fate::DroppedWhileStalled) requests[i]->request.reset();
  }
  StepUntil([&] { return HttpClient::ActiveCount() == 0; });
  StepFrames(3);  // nothing more may arrive

  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    const Watched& w = *requests[i];
    EXPECT_FALSE(w.offThread);
    if (fates[i] == Fate::DroppedWhileStalled) {
      EXPECT_EQ(w.completions, 0);
      continue;
    }
    EXPECT_EQ(w.completions, 1);
    if (fates[i] != Fate::Completes) {
      EXPECT_EQ(w.request->result(), WebRequestResult::Aborted);
      continue;
    }
    ASSERT_EQ(w.request->result(), WebRequestResult::Success) << w.request->error();
    EXPECT_EQ(w.request->downloadedBytes(), body.size());
    EXPECT_EQ(files[i].empty() ? w.request->text() : ReadFile(files[i]), body);
  }
}

// A large body shows its progress frame by frame on the main thread, never
// going back, and the last figure is the whole body.
TEST_F(HttpWorkerTest, ProgressArrivesFrameByFrameAndNeverGoesBack) {
  const std::string body = PatternBody(16u << 20);
  server.Serve(body, "max-age=60", false);
  auto request = WebRequest::Get(server.Url("/files/progress"));
  request->Send();
  uint64_t last = 0;
  float lastFraction = 0;
  bool wentBack = false;
  StepUntil([&] {
    wentBack |= request->downloadedBytes() < last || request->downloadProgress() < lastFraction;
    last = request->downloadedBytes();
    lastFraction = request->downloadProgress();
    return request->IsDone();
  });
  ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
  EXPECT_FALSE(wentBack);
  EXPECT_EQ(request->downloadedBytes(), body.size());
  EXPECT_EQ(request->text(), body);
}

// A disk that fails one transfer's writes ends that request with the
// failure, while the worker goes on serving the others.
TEST_F(HttpWorkerTest, AFailingDiskEndsItsOwnRequestOnly) {
  const std::string body = PatternBody(4u << 20);
  server.Serve(body, "max-age=60", false);
  auto full = Watch(WebRequest::Get(server.Url("/files/full")));
  full->request->SetBodyFile("/dev/full");  // refuses every write, as a full disk does
  const std::string goodFile = (dataFolder() / "good.bin").string();
  auto good = Watch(WebRequest::Get(server.Url("/files/good")));
  good->request->SetBodyFile(goodFile);
  auto memory = Watch(WebRequest::Get(server.Url("/files/memory")));
  for (auto* w : {full.get(), good.get(), memory.get()}) w->request->Send();
  StepUntil([&] { return HttpClient::ActiveCount() == 0; });

  EXPECT_EQ(full->completions, 1);
  EXPECT_EQ(full->request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(full->request->error(), "Cannot write the body file /dev/full: No space left on device");
  EXPECT_EQ(good->completions, 1);
  ASSERT_EQ(good->request->result(), WebRequestResult::Success) << good->request->error();
  EXPECT_EQ(ReadFile(goodFile), body);
  EXPECT_EQ(memory->completions, 1);
  EXPECT_EQ(memory->request->text(), body);
}

// An aborted transfer into a file lets the file go at once: the caller may
// remove it and send again to the same path, and the new body is all the
// file holds.
TEST_F(HttpWorkerTest, AnAbortedFileTransferLeavesTheFileToTheNextOne) {
  const std::string file = (dataFolder() / "again.bin").string();
  auto stalled = Watch(WebRequest::Get(server.Url("/stall")));
  stalled->request->SetBodyFile(file);
  stalled->request->Send();
  StepUntil([&] { return stalled->request->downloadedBytes() == 10; });
  ASSERT_EQ(stalled->request->downloadedBytes(), 10u);
  stalled->request->Abort();
  EXPECT_EQ(stalled->completions, 1);
  EXPECT_EQ(stalled->request->result(), WebRequestResult::Aborted);
  std::filesystem::remove(file);

  server.Serve("the second body", "max-age=60", false);
  auto again = Watch(WebRequest::Get(server.Url("/files/again")));
  again->request->SetBodyFile(file);
  again->request->Send();
  StepUntil([&] { return again->request->IsDone(); });
  ASSERT_EQ(again->request->result(), WebRequestResult::Success) << again->request->error();
  EXPECT_EQ(ReadFile(file), "the second body");
  EXPECT_EQ(stalled->completions, 1);
}

// The client torn down (the process quitting, or the engine reset) while
// transfers run, stall or wait on their file: the worker is joined, each
// request ends once as Aborted without its completion reaching listeners
// that may be gone, and a later request starts a new worker.
TEST_F(HttpWorkerTest, TearingDownJoinsTheWorkerAndEndsEveryRequest) {
  server.Serve(PatternBody(1u << 20), "max-age=60", false);
  std::vector<std::unique_ptr<Watched>> running;
  running.push_back(Watch(WebRequest::Get(server.Url("/stall"))));
  running.push_back(Watch(WebRequest::Get(server.Url("/stall"))));
  running.back()->request->SetBodyFile((dataFolder() / "stalled.bin").string());
  running.push_back(Watch(WebRequest::Get(server.Url("/drip"))));
  running.push_back(Watch(WebRequest::Get(server.Url("/files/late"))));  // may end before the teardown
  for (auto& w : running) w->request->Send();
  StepUntil([&] { return running[0]->request->downloadedBytes() == 10 && running[1]->request->downloadedBytes() == 10; });
  ASSERT_TRUE(HttpClient::HasWorker());

  engine::ResetEngine();
  EXPECT_FALSE(HttpClient::HasWorker());
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
  for (auto& w : running) {
    EXPECT_TRUE(w->request->IsDone());
    EXPECT_LE(w->completions, 1);
    if (w->completions == 0) {
      EXPECT_EQ(w->request->result(), WebRequestResult::Aborted);
      EXPECT_EQ(w->request->error(), "Request aborted");
    }
  }
  server.release = true;
  for (int i = 0; i < 5; ++i) HttpClient::Tick();
  for (auto& w : running) EXPECT_LE(w->completions, 1);

  server.release = false;
  auto later = Watch(WebRequest::Get(server.Url("/ok")));
  later->request->Send();
  EXPECT_TRUE(HttpClient::HasWorker());
  StepUntil([&] { return later->request->IsDone(); });
  EXPECT_EQ(later->completions, 1);
  EXPECT_EQ(later->request->text(), server.body);
}

}  // namespace
