// The web request queue and the global download queue: order, limit, pause,
// placement, cancelling and shared ownership of requests.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "services/net/DownloadRequest.h"
#include "services/net/GlobalDownloadQueue.h"
#include "services/net/WebRequestQueue.h"
#include "LoopbackServer.h"

namespace {

using VeltoEngine::GlobalDownloadQueue;
using VeltoEngine::IWebRequest;
using VeltoEngine::WebRequestQueue;

// Records what happens, in order, across every fake request of a test.
struct Journal {
  // The fakes and the queue's event handlers write into the same list, so a test can compare the
  // order of both in one go.
  std::vector<std::string> lines;
};

// A request that ends when told to (or within Send when asked to).
class FakeRequest : public IWebRequest {
 public:
  // The journal is held by reference and must outlive the request. In the fixture it is declared
  // before the queue, so the queue and the requests it holds are destroyed first.
  FakeRequest(std::string name, Journal& journal, bool endInSend = false)
      : _name(std::move(name)), _journal(journal), _endInSend(endInSend) {}
  void Send() override {
    ++sends;
    _journal.lines.push_back("send " + _name);
    // Ends the request before Send returns, after its "send" line was written.
    if (_endInSend) End();
  }
  void AddOnResult(DOnResult onResult) override { _results.push_back(std::move(onResult)); }
  // Does nothing on purpose of the tests: the queue's callback stays registered after a cancel, so
  // a late End still reaches the queue, which must cope with it.
  void RemoveOnResult(const DOnResult&) override {}
  std::string ToString() const override { return "FakeRequest"; }
  void End() {
    _journal.lines.push_back("end " + _name);
    // Walks over a copy, because a result may change the list while the loop is running.
    const auto results = _results;
    for (const auto& result : results) result();
  }
  int sends = 0;

 private:
  std::string _name;
  Journal& _journal;
  bool _endInSend;
  std::vector<DOnResult> _results;
};

// Runs a queue with fake requests and records its three events. Most tests call Update themselves,
// so each step happens exactly where the test places it.
class WebRequestQueueTest : public engine::testing::EngineTest {
 protected:
  Journal journal;
  WebRequestQueue queue{"TestQueue"};

  void SetUp() override {
    EngineTest::SetUp();
    // Ids are written relative to `base`. The handler reads `base` when the event arrives, so a
    // test can set it after SendRequest has returned the first id, as long as no Update has run
    // yet.
    queue._pOnRequestSent.Add([this](int id) { journal.lines.push_back("sent#" + std::to_string(id - base)); });
    queue._pOnResponseReceived.Add([this](int id) { journal.lines.push_back("received#" + std::to_string(id - base)); });
    queue._pOnAllResponsesReceived.Add([this] { journal.lines.push_back("all"); });
  }
  std::shared_ptr<FakeRequest> Fake(const std::string& name, bool endInSend = false) {
    return std::make_shared<FakeRequest>(name, journal, endInSend);
  }
  int base = 0;
  // The first id of the test, so that events read from 0.
  void Base(int firstId) { base = firstId; }
};

TEST_F(WebRequestQueueTest, OneAtATimeInOrderEachStartingOnTheUpdateAfterThePreviousResult) {
  auto a = Fake("a"), b = Fake("b"), c = Fake("c");
  Base(queue.SendRequest(a));
  queue.SendRequest(b);
  queue.SendRequest(c);
  EXPECT_EQ(a->sends, 0);
  queue.Update();
  // The second Update starts nothing: the default limit is one request at a time and "a" is still
  // running.
  queue.Update();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"sent#0", "send a"}));
  a->End();
  // A result frees the place but does not start the next request; that waits for the following
  // Update.
  EXPECT_EQ(b->sends, 0);
  queue.Update();
  EXPECT_EQ(b->sends, 1);
  b->End();
  queue.Update();
  c->End();
  // "sent" is raised just before Send and "received" right after the end. "all" comes once, after
  // the last result, and not in the gaps between requests.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"sent#0", "send a", "end a", "received#0", "sent#1", "send b",
                                                     "end b", "received#1", "sent#2", "send c", "end c", "received#2",
                                                     "all"}));
  EXPECT_TRUE(queue.IsAllResponsesReceived());
}

TEST_F(WebRequestQueueTest, PlacementNextAndNowAndTheLimit) {
  auto running = Fake("running"), waiting = Fake("waiting"), next = Fake("next"), now = Fake("now");
  // Takes the only place, so the requests added afterwards have to wait and their order can be
  // seen.
  Base(queue.SendRequest(running));
  queue.Update();
  queue.SendRequest(waiting);
  queue.SendRequestNext(next);
  queue.PauseRequests(true, &journal);
  // Paused and at the limit, yet started within the call.
  queue.SendRequestNow(now);
  EXPECT_EQ(now->sends, 1);
  queue.PauseRequests(false, &journal);
  // Both have to end before a place is free, since "now" ran on top of the limit of one. The next
  // Update then picks "next", although "waiting" was queued earlier.
  running->End();
  now->End();
  queue.Update();
  EXPECT_EQ(next->sends, 1);
  EXPECT_EQ(waiting->sends, 0);

  WebRequestQueue unlimited("Unlimited");
  // A limit of -1 means no limit, so one Update starts all five.
  unlimited.SetMaxConcurrentDownloads(-1);
  std::vector<std::shared_ptr<FakeRequest>> many;
  for (int i = 0; i < 5; ++i) {
    many.push_back(Fake("m" + std::to_string(i)));
    unlimited.SendRequest(many.back());
  }
  unlimited.Update();
  for (const auto& r : many) EXPECT_EQ(r->sends, 1);
}

TEST_F(WebRequestQueueTest, PausedUntilEveryRequesterWithdraws) {
  auto a = Fake("a");
  // Only the addresses matter: each stands for a different requester, and the values are not read.
  int first = 0, second = 0;
  queue.PauseRequests(true, &first);
  queue.PauseRequests(true, &second);
  queue.SendRequest(a);
  queue.Update();
  queue.PauseRequests(false, &first);
  queue.Update();
  // One requester has withdrawn but the other still holds the pause, so the Update in between
  // starts nothing.
  EXPECT_EQ(a->sends, 0);
  EXPECT_TRUE(queue._pIsPaused());
  queue.PauseRequests(false, &second);
  queue.Update();
  EXPECT_EQ(a->sends, 1);
}

TEST_F(WebRequestQueueTest, ARequestEndingInsideSendEndsWithinItsStart) {
  auto quick = Fake("quick", true), later = Fake("later", true);
  Base(queue.SendRequest(quick, "g"));
  queue.SendRequest(later, "g");
  queue.Update();
  // A request that ends within Send frees its place at once, so a single Update runs both, one
  // after the other. "all" still waits for the second.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"sent#0", "send quick", "end quick", "received#0", "sent#1",
                                                     "send later", "end later", "received#1", "all"}));
  // The queue has cleared itself; the group still reads ended.
  EXPECT_TRUE(queue.IsAllResponsesReceived("g"));
}

TEST_F(WebRequestQueueTest, CancellingWaitingRunningAndEverything) {
  auto running = Fake("running"), waiting = Fake("waiting");
  Base(queue.SendRequest(running, "g"));
  const int waitingId = queue.SendRequest(waiting, "g");
  queue.Update();
  queue.CancelRequest(waitingId);
  // A request cancelled while waiting is reported as received although it was never sent, so
  // whoever counts results does not wait for it.
  EXPECT_EQ(journal.lines.back(), "received#1");
  // Ids are given out one after another, so this is the id of "running".
  queue.CancelRequest(waitingId - 1);
  running->End();  // ignored: already cancelled
  queue.Update();
  EXPECT_EQ(waiting->sends, 0);
  EXPECT_TRUE(queue.IsAllResponsesReceived("g"));

  // A reset forgets everything; a later result only warns.
  auto forgotten = Fake("forgotten");
  const int id = queue.SendRequest(forgotten);
  queue.Update();
  queue.CancelRequests({});
  EXPECT_TRUE(queue.IsAllResponsesReceived());
  // The fake still holds the queue's callback, so the result arrives with an id the queue no
  // longer knows. It logs that and goes on.
  forgotten->End();
  EXPECT_TRUE(log().Contains("[ActionQueue:TestQueue] Failed to find action " + std::to_string(id)));
}

TEST_F(WebRequestQueueTest, TheQueueKeepsARequestWhoseCreatorDroppedIt) {
  // A weak pointer shows whether the request is still alive without keeping it alive. Once the
  // block ends, the queue is the one that holds it.
  std::weak_ptr<FakeRequest> watch;
  {
    auto dropped = Fake("dropped");
    watch = dropped;
    queue.SendRequest(dropped);
  }
  queue.Update();
  ASSERT_FALSE(watch.expired());
  // lock() gives a shared pointer that lasts for the whole statement, so the request survives its
  // own End even if the queue lets go of it meanwhile.
  watch.lock()->End();
  EXPECT_TRUE(queue.IsAllResponsesReceived());
}

class GlobalDownloadQueueTest : public engine::testing::EngineTest {};

TEST_F(GlobalDownloadQueueTest, QueuesRealDownloadsOneAtATime) {
  services_test::LoopbackServer server;
  GlobalDownloadQueue* global = GlobalDownloadQueue::_pInstance();
  ASSERT_NE(global, nullptr);
  std::vector<std::string> events;
  // The events are collected without their ids, as only the order counts here.
  global->_pOnDownloadStarted.Add([&](int) { events.push_back("started"); });
  global->_pOnDownloadEnded.Add([&](int) { events.push_back("ended"); });
  global->_pOnAllDownloadsEnded.Add([&] { events.push_back("all"); });
  int successes = 0;
  for (int i = 0; i < 3; ++i) {
    // The creator keeps no handle: the queue holds the request to its end.
    auto request = std::make_shared<VeltoEngine::DownloadRequest_RemoteOnly>();
    // A different query for each request keeps the three addresses apart.
    request->requestUrl(server.Url("/ok?n=" + std::to_string(i)));
    request->onSuccessCallBack.Add([&](VeltoEngine::DownloadRequest&) { ++successes; });
    EXPECT_GE(global->Download(request, "downloads"), 0);
  }
  // Until the queue has ended, however long the machine takes; the clock
  // held, so no no-progress time-out races the real-time server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!global->IsAllDownloadsEnded("downloads") && std::chrono::steady_clock::now() < deadline) {
    StepFrame(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(successes, 3);
  // Strict pairs of started and ended show that no two downloads overlapped, and "all" comes once
  // at the end.
  EXPECT_EQ(events, (std::vector<std::string>{"started", "ended", "started", "ended", "started", "ended", "all"}));
}

TEST_F(GlobalDownloadQueueTest, ASecondInstanceGivesItsLimitAndGoes) {
  GlobalDownloadQueue* global = GlobalDownloadQueue::_pInstance();
  ASSERT_NE(global, nullptr);
  auto* other = engine::GameObject::Create("Other");
  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  const engine::Ref<engine::GameObject> otherRef(other);
  other->AddComponent<GlobalDownloadQueue>();
  // The second instance is looked at after a full frame; by then its whole game object is gone,
  // not just the component.
  StepFrame();
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(GlobalDownloadQueue::_pInstance(), global);
}

}  // namespace
