#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/OwnedFunction.h"
#include "engine/testing/EngineTest.h"

// Handlers and function slots bound to an owner end with it: the stored
// callable, captures included, is destroyed as the owner is destroyed, not
// at some later raise. The unsafe orders (an owner destroyed inside a
// handler, an event gone before its owners, a raise from inside a removal)
// read freed memory when wrong, so they show fully under the sanitizer build.
namespace {

using engine::GameObject;

class Owner : public engine::Behaviour {
 public:
  int hits = 0;
  void OnHit(int) { ++hits; }
};

// Runs a callback from its destructor: a capture that acts while it goes.
struct OnRelease {
  std::function<void()> run;
  explicit OnRelease(std::function<void()> f) : run(std::move(f)) {}
  ~OnRelease() {
    if (run) run();
  }
};

class OwnedHandlerTest : public engine::testing::EngineTest {};

// However the owner goes and however the handler was tied to it, the
// captures are released at once and the event no longer lists the handler.
TEST_F(OwnedHandlerTest, CapturesAreReleasedWhenTheOwnerIsDestroyedBeforeAnyRaise) {
  enum class Bind { OwnerArgument, GuardedHandler };
  enum class End { ObjectNow, ComponentNow, ObjectAtFrameEnd };
  const struct {
    const char* name;
    Bind bind;
    End end;
  } cases[] = {
      {"owner argument, object destroyed now", Bind::OwnerArgument, End::ObjectNow},
      {"owner argument, component destroyed now", Bind::OwnerArgument, End::ComponentNow},
      {"owner argument, object destroyed at the frame's end", Bind::OwnerArgument, End::ObjectAtFrameEnd},
      {"guarded handler, object destroyed now", Bind::GuardedHandler, End::ObjectNow},
      {"guarded handler, component destroyed now", Bind::GuardedHandler, End::ComponentNow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Event<int> event;
    Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
    auto captured = std::make_shared<int>(0);
    int unowned = 0;
    if (c.bind == Bind::OwnerArgument) {
      ASSERT_TRUE(event.Add(owner, [captured](int v) { *captured += v; }));
    } else {
      auto handler = engine::Event<int>::Handler::FromCallable([captured](int v) { *captured += v; });
      event.Add(handler.GuardedBy(owner));
    }
    event.Add([&unowned](int v) { unowned += v; });
    ASSERT_EQ(captured.use_count(), 2);
    switch (c.end) {
      case End::ObjectNow: engine::DestroyImmediate(owner->gameObject()); break;
      case End::ComponentNow: engine::DestroyImmediate(owner); break;
      case End::ObjectAtFrameEnd:
        engine::Destroy(owner->gameObject());
        EXPECT_EQ(captured.use_count(), 2);  // not yet destroyed
        StepFrame();
        break;
    }
    EXPECT_EQ(captured.use_count(), 1);
    EXPECT_EQ(event.Count(), 1u);
    event.Raise(4);
    EXPECT_EQ(*captured, 0);
    EXPECT_EQ(unowned, 4);
  }
}

// A member handler of an engine object is bound to it the same way.
TEST_F(OwnedHandlerTest, MemberHandlerOfAnEngineObjectLeavesTheListWithIt) {
  engine::Event<int> event;
  Owner* gone = GameObject::Create("gone")->AddComponent<Owner>();
  Owner* kept = GameObject::Create("kept")->AddComponent<Owner>();
  event.Add<&Owner::OnHit>(gone);
  event.Add<&Owner::OnHit>(kept);
  engine::DestroyImmediate(gone->gameObject());
  EXPECT_EQ(event.Count(), 1u);
  event.Raise(1);
  EXPECT_EQ(kept->hits, 1);
  // Added once its object is destroyed, it is refused.
  event.Add<&Owner::OnHit>(gone);
  EXPECT_EQ(event.Count(), 1u);
}

// An owner destroyed by an earlier handler of the same raise: its handler,
// still in the raise's list, does not run.
TEST_F(OwnedHandlerTest, HandlerOfAnOwnerDestroyedEarlierInTheSameRaiseDoesNotRun) {
  engine::Event<> event;
  Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
  std::vector<std::string> ran;
  event.Add([&] {
    ran.push_back("destroyer");
    engine::DestroyImmediate(owner->gameObject());
  });
  event.Add(owner, [&ran] { ran.push_back("owned"); });
  event.Raise();
  event.Raise();
  EXPECT_EQ(ran, (std::vector<std::string>{"destroyer", "destroyer"}));
}

// A handler that destroys its own owner still reads its captures until it
// returns; they are released as soon as it does.
TEST_F(OwnedHandlerTest, HandlerThatDestroysItsOwnerKeepsItsCapturesUntilItReturns) {
  engine::Event<> event;
  Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
  auto payload = std::make_shared<std::string>("payload");
  std::weak_ptr<std::string> watch = payload;
  std::string readAfterDestroy;
  event.Add(owner, [owner, payload, &readAfterDestroy] {
    engine::DestroyImmediate(owner->gameObject());
    readAfterDestroy = *payload;
  });
  payload.reset();
  event.Raise();
  EXPECT_EQ(readAfterDestroy, "payload");
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(event.Empty());
}

// The event may go first: its owners' later destruction finds nothing to
// drop. And an event destroyed by one of its own handlers finishes the raise.
TEST_F(OwnedHandlerTest, EventsMayBeDestroyedBeforeTheirOwnersAndInsideTheirOwnRaise) {
  Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
  auto captured = std::make_shared<int>(0);
  auto event = std::make_unique<engine::Event<>>();
  event->Add(owner, [captured] { ++*captured; });
  event.reset();
  EXPECT_EQ(captured.use_count(), 1);
  engine::DestroyImmediate(owner->gameObject());

  owner = GameObject::Create("owner")->AddComponent<Owner>();
  event = std::make_unique<engine::Event<>>();
  int later = 0;
  event->Add([&event] { event.reset(); });
  event->Add(owner, [captured, &later] { ++later; });
  event->Raise();
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(later, 1);  // the raise ran over the list it started with
  EXPECT_EQ(captured.use_count(), 1);
  engine::DestroyImmediate(owner->gameObject());
}

// A capture's destructor that raises, adds to or destroys the owners of the
// same event runs while the handler is being dropped; the dropped handler
// is never called and the others are.
TEST_F(OwnedHandlerTest, RaisingFromInsideADropSkipsTheDroppedHandler) {
  engine::Event<> event;
  Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
  Owner* second = GameObject::Create("second")->AddComponent<Owner>();
  std::vector<std::string> ran;
  auto onRelease = std::make_shared<OnRelease>([&] {
    event.Raise();
    event.Add([&ran] { ran.push_back("added while dropping"); });
    engine::DestroyImmediate(second->gameObject());
  });
  event.Add(owner, [onRelease, &ran] { ran.push_back("first owner"); });
  event.Add(second, [&ran] { ran.push_back("second owner"); });
  event.Add([&ran] { ran.push_back("unowned"); });
  onRelease.reset();
  engine::DestroyImmediate(owner->gameObject());
  EXPECT_EQ(ran, (std::vector<std::string>{"second owner", "unowned"}));
  ran.clear();
  event.Raise();
  EXPECT_EQ(ran, (std::vector<std::string>{"unowned", "added while dropping"}));
}

// A Subscription is the owner of a handler for a class that is no engine
// object: its end, a reset or a move-over drops the handler and its captures.
TEST_F(OwnedHandlerTest, SubscriptionDropsItsHandlerWhenItEnds) {
  engine::Event<int> event;
  auto captured = std::make_shared<int>(0);
  {
    engine::Subscription sub = event.Subscribe([captured](int v) { *captured += v; });
    EXPECT_TRUE(sub.IsActive());
    event.Raise(2);
    engine::Subscription moved = std::move(sub);
    EXPECT_FALSE(sub.IsActive());
    event.Raise(3);
    EXPECT_EQ(captured.use_count(), 2);
  }
  EXPECT_EQ(*captured, 5);
  EXPECT_EQ(captured.use_count(), 1);
  EXPECT_TRUE(event.Empty());

  engine::Subscription first = event.Subscribe([captured](int) {});
  first = event.Subscribe([](int) {});
  EXPECT_EQ(captured.use_count(), 1);
  EXPECT_EQ(event.Count(), 1u);
  first.Reset();
  EXPECT_TRUE(event.Empty());

  // It may outlive its event, and may end inside its own handler.
  auto gone = std::make_unique<engine::Event<int>>();
  engine::Subscription outlives = gone->Subscribe([captured](int) {});
  gone.reset();
  EXPECT_FALSE(outlives.IsActive());
  EXPECT_EQ(captured.use_count(), 1);
  engine::Subscription self;
  std::string read;
  self = event.Subscribe([&self, &read, payload = std::string("kept")](int) {
    self.Reset();
    read = payload;
  });
  event.Raise(0);
  EXPECT_EQ(read, "kept");
  EXPECT_TRUE(event.Empty());
}

// A function slot set by an owner empties when the owner is destroyed, its
// captures with it; a slot set again belongs to its new owner alone.
TEST_F(OwnedHandlerTest, OwnedFunctionSlotEmptiesWithTheOwnerThatSetIt) {
  engine::OwnedFunction<int(int)> slot;
  Owner* first = GameObject::Create("first")->AddComponent<Owner>();
  Owner* second = GameObject::Create("second")->AddComponent<Owner>();
  auto captured = std::make_shared<int>(10);
  ASSERT_TRUE(slot.Set(first, [captured](int v) { return *captured + v; }));
  EXPECT_EQ(slot(1), 11);
  engine::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(slot);
  EXPECT_EQ(captured.use_count(), 1);
  EXPECT_THROW(slot(1), std::bad_function_call);
  EXPECT_FALSE(slot.Set(first, [](int v) { return v; }));
  EXPECT_FALSE(slot);

  Owner* third = GameObject::Create("third")->AddComponent<Owner>();
  ASSERT_TRUE(slot.Set(second, [](int v) { return v * 2; }));
  ASSERT_TRUE(slot.Set(third, [](int v) { return v * 3; }));
  engine::DestroyImmediate(second->gameObject());
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot(2), 6);
  // The owner destroyed inside the call: the call finishes, the slot empties.
  ASSERT_TRUE(slot.Set(third, [third, captured](int v) {
    engine::DestroyImmediate(third->gameObject());
    return *captured + v;
  }));
  EXPECT_EQ(slot(5), 15);
  EXPECT_FALSE(slot);
  EXPECT_EQ(captured.use_count(), 1);
}

}  // namespace
