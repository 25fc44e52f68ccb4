/*
 * Checks the order, removal and lifetime rules of engine::Event. Handlers append a short tag and
 * the raised value to a global list, or bump a counter, and the tests compare the outcome after
 * each raise. The less obvious cases change the event from inside a handler, or destroy the object
 * a handler belongs to before raising.
 */
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace {

// Global because FreeA and FreeB are plain functions and cannot capture a local list. The fixture
// clears it before each test.
std::vector<std::string> gCalls;
void FreeA(int v) { gCalls.push_back("A" + std::to_string(v)); }
void FreeB(int v) { gCalls.push_back("B" + std::to_string(v)); }

class EventTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gCalls.clear();
  }
};

TEST_F(EventTest, HandlersRunInOrderAddedAndTwiceWhenAddedTwice) {
  engine::Event<int> e;
  e += FreeA;
  e += FreeB;
  e += FreeA;
  e.Raise(1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A1", "B1", "A1"}));
}

TEST_F(EventTest, RemoveTakesTheOccurrenceAddedLast) {
  engine::Event<int> e;
  e += FreeA;
  e += FreeB;
  e += FreeA;
  e += FreeB;
  // The list is A, B, A, B and loses its second A, leaving A, B, B. Removing the first A would
  // give B, A, B.
  e -= FreeA;
  e.Raise(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A2", "B2", "B2"}));
  EXPECT_FALSE(engine::Event<int>().Remove(FreeA));
}

TEST_F(EventTest, RaiseRunsOverTheListAsItStoodWhenTheRaiseBegan) {
  engine::Event<int> e;
  // Declared ahead of the handler so that the lambda can capture it by reference. It receives its
  // value when Add returns, which is before the raise that uses it.
  engine::EventToken self;
  self = e.Add([&](int v) {
    gCalls.push_back("first" + std::to_string(v));
    e.Remove(self);
    e += FreeB;  // added during the raise: not called by it
  });
  e += FreeA;
  e.Raise(3);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"first3", "A3"}));
  gCalls.clear();
  e.Raise(4);
  // The first handler removed itself and FreeB joined during the previous raise; both changes take
  // effect only now.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A4", "B4"}));
}

TEST_F(EventTest, OneShotRaiseTakesAndClearsTheListBeforeCalling) {
  engine::Event<int> e;
  // The list is emptied before this handler runs, so the FreeA it adds survives and Count is 1
  // afterwards. Clearing after the calls would lose it.
  e.Add([&](int v) {
    gCalls.push_back("once" + std::to_string(v));
    e += FreeA;  // re-subscribes for the next raise only
  });
  e.RaiseOnce(1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"once1"}));
  EXPECT_EQ(e.Count(), 1u);
  gCalls.clear();
  e.RaiseOnce(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A2"}));
  EXPECT_TRUE(e.Empty());
}

class Listener : public engine::Behaviour {
 public:
  int hits = 0;
  void OnHit(int) { ++hits; }
};

TEST_F(EventTest, MemberHandlersCompareByObjectAndSkipDestroyedObjects) {
  auto* a = engine::GameObject::Create("a")->AddComponent<Listener>();
  auto* b = engine::GameObject::Create("b")->AddComponent<Listener>();
  engine::Event<int> e;
  e.Add<&Listener::OnHit>(a);
  e.Add<&Listener::OnHit>(b);
  EXPECT_TRUE(e.Remove<&Listener::OnHit>(a));
  // The handler left in the list has the same method but belongs to b, so it does not match.
  EXPECT_FALSE(e.Remove<&Listener::OnHit>(a));
  e.Add<&Listener::OnHit>(a);
  engine::DestroyImmediate(a->gameObject());
  e.Raise(0);  // a is gone (memory still held until the frame ends): skipped
  EXPECT_EQ(b->hits, 1);
}

// Records its calls by name, so nothing reads a destroyed listener.
class NamedListener : public engine::Behaviour {
 public:
  void OnHit(int v) { gCalls.push_back(gameObject()->GetName() + std::to_string(v)); }
};

TEST_F(EventTest, HandlersOfDestroyedObjectsAreNotCalled) {
  struct Case {
    const char* name;
    bool immediate;  // else destroyed at the end of a frame
  };
  // Both ways of destroying an object must silence its handlers.
  for (const Case c : {Case{"immediately", true}, Case{"at the frame's end", false}}) {
    SCOPED_TRACE(c.name);
    gCalls.clear();
    auto* gone = engine::GameObject::Create("gone")->AddComponent<NamedListener>();
    auto* kept = engine::GameObject::Create("kept")->AddComponent<NamedListener>();
    engine::Event<int> e;
    e.Add<&NamedListener::OnHit>(gone);
    e.Add([](int v) { gCalls.push_back("free" + std::to_string(v)); });
    // A callable has no object of its own, so GuardedBy ties it to one. Once "gone" is destroyed
    // it is skipped, and "owned7" never shows up, while the unguarded lambda above still runs.
    engine::Event<int>::Handler guarded =
        engine::Event<int>::Handler::FromCallable([](int v) { gCalls.push_back("owned" + std::to_string(v)); });
    guarded.GuardedBy(gone);
    e.Add(guarded);
    e.Add<&NamedListener::OnHit>(kept);
    if (c.immediate) {
      engine::DestroyImmediate(gone->gameObject());
    } else {
      engine::Destroy(gone->gameObject());
      // Destroy is deferred, so a frame has to pass before the raise.
      StepFrame();
    }
    e.Raise(7);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"free7", "kept7"}));
    gCalls.clear();
    e.RaiseOnce(8);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"free8", "kept8"}));
    // Each pass creates its own "kept" object, so this one is removed before the next pass.
    engine::DestroyImmediate(kept->gameObject());
  }
}

TEST_F(EventTest, LambdaTokensRemoveOnlyTheirOwnHandler) {
  engine::Event<> e;
  int x = 0;
  // Lambdas cannot be compared with each other, so the token from Add identifies the handler. The
  // different steps show which one ran: 10 means only the second, 11 would mean both.
  auto t1 = e.Add([&] { x += 1; });
  auto t2 = e.Add([&] { x += 10; });
  EXPECT_TRUE(e.Remove(t1));
  EXPECT_FALSE(e.Remove(t1));
  e.Raise();
  EXPECT_EQ(x, 10);
  EXPECT_TRUE(e.Remove(t2));
  EXPECT_TRUE(e.Empty());
}

}  // namespace
