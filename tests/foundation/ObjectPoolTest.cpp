/*
 * Checks two object pools through their lend and give-back calls: one hands out shared items, the
 * other items that carry their own list nodes. An object moves between a free list and an active
 * list, and the tests pin the order of both, the results of resizing, and what happens when the
 * active list changes in the middle of a walk. A fixture numbers items as they are made and logs
 * releases, so tests can compare plain id lists. Its functions capture its address, so it is
 * declared before the pool and outlives it.
 */
#include "foundation/pools/ObjectPool.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/pools/ObjectPoolFF.h"

namespace {

using VeltoEngine::IObjectPoolFFItem;
using VeltoEngine::ObjectPool;
using VeltoEngine::ObjectPoolFF;
using VeltoEngine::ObjectPoolListNode;

struct Item {
  explicit Item(int n) : id(n) {}
  int id;
};
using ItemPtr = std::shared_ptr<Item>;

// A pool of shared items that records what its make and release functions did.
struct PoolFixture {
  std::vector<int> made;
  std::vector<int> released;
  // Never reset, so an id is not used twice within one fixture, even after items have been
  // released.
  int next = 0;
  ObjectPool<ItemPtr> MakePool(int size) {
    return ObjectPool<ItemPtr>(
        size,
        [this] {
          // Logged before next is incremented, so the log entry and the new item get the same
          // number.
          made.push_back(next);
          return std::make_shared<Item>(next++);
        },
        [this](ItemPtr item) { released.push_back(item->id); });
  }
};

std::vector<int> ActiveIds(ObjectPool<ItemPtr>& pool) {
  std::vector<int> ids;
  for (ItemPtr& item : pool.ActiveObjects()) ids.push_back(item->id);
  return ids;
}

TEST(ObjectPoolTest, LendsUntilExhaustedAndReusesWhatIsGivenBack) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(3);
  EXPECT_EQ(f.made, (std::vector<int>{0, 1, 2}));
  // Declarators are evaluated left to right, so a, b and c get the ids 0, 1 and 2.
  ItemPtr a = pool.Allocate(), b = pool.Allocate(), c = pool.Allocate();
  EXPECT_EQ(a->id, 0);  // in the order they were made
  EXPECT_EQ(pool.Allocate(), nullptr);
  pool.Free(b);
  EXPECT_EQ(pool.Allocate(), b);
  EXPECT_EQ(pool.Size(), 3);
  EXPECT_EQ(f.made.size(), 3u);  // the pool never grows by itself
}

TEST(ObjectPoolTest, ObjectsGivenBackAreLentAgainFirstGivenFirstLent) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(2);
  ItemPtr a = pool.Allocate(), b = pool.Allocate();
  pool.Free(a);
  pool.Free(b);
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.Allocate(), b);
}

TEST(ObjectPoolTest, FreeOldestGivesBackTheEarliestLent) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(3);
  // The returned pointers are dropped on purpose: the pool's active list still holds the items.
  for (int i = 0; i < 3; ++i) pool.Allocate();
  pool.FreeOldest();
  EXPECT_EQ(ActiveIds(pool), (std::vector<int>{1, 2}));
  // Only two items are active here, so asking for more than there are simply empties the active
  // list.
  pool.FreeOldest(10);
  EXPECT_EQ(pool.ActiveCount(), 0);
  EXPECT_EQ(pool.FreeCount(), 3);
}

TEST(ObjectPoolTest, ShrinkingReleasesFreeObjectsThenTheNewestActiveOnes) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(3);
  pool.Allocate();  // 0
  pool.Allocate();  // 1; 2 stays free
  // Going from 3 to 1 must remove two items: free item 2 goes first, then item 1, the newer of the
  // active pair. Item 0, lent the longest, stays.
  pool.Size(1);
  EXPECT_EQ(f.released, (std::vector<int>{2, 1}));
  EXPECT_EQ(ActiveIds(pool), (std::vector<int>{0}));
  pool.Size(1);  // the same size calls neither function
  EXPECT_EQ(f.made.size(), 3u);
  EXPECT_EQ(f.released.size(), 2u);
  // A negative size counts as 0, so the last item is released although it is still lent.
  pool.Size(-5);
  EXPECT_EQ(pool.Size(), 0);
  EXPECT_EQ(f.released, (std::vector<int>{2, 1, 0}));
  pool.Size(2);
  EXPECT_EQ(pool.FreeCount(), 2);
}

TEST(ObjectPoolTest, FreeOfAnObjectThatIsNotActiveIsIgnored) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(2);
  ItemPtr a = pool.Allocate();
  pool.Free(std::make_shared<Item>(99));
  pool.Free(nullptr);
  pool.Free(a);
  pool.Free(a);  // already free
  // The item never lent plus a make 2. A foreign, null or repeated Free that got through would
  // raise the count.
  EXPECT_EQ(pool.FreeCount(), 2);
}

TEST(ObjectPoolTest, PoolWithoutMakeFunctionHoldsEmptyEntries) {
  ObjectPool<ItemPtr> pool(2);
  EXPECT_EQ(pool.Size(), 2);
  // This null is a lent entry and not a sign of exhaustion, as the active count of 1 shows. The
  // return value alone cannot tell the two apart.
  EXPECT_EQ(pool.Allocate(), nullptr);
  EXPECT_EQ(pool.ActiveCount(), 1);
}

TEST(ObjectPoolTest, FreeSomeAndWalksSurviveObjectsGivenBackOnTheWay) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(5);
  std::vector<ItemPtr> lent;
  for (int i = 0; i < 5; ++i) lent.push_back(pool.Allocate());
  // The predicate gives back the object after the one it is asked about.
  pool.FreeSome([&](const ItemPtr& item) {
    // Asked about 1, the predicate removes 2, the very next entry. The odd ids 1 and 3 go by the
    // return value, which leaves 0 and 4.
    if (item->id == 1) pool.Free(lent[2]);
    return item->id % 2 == 1;
  });
  EXPECT_EQ(ActiveIds(pool), (std::vector<int>{0, 4}));

  // Giving back the object just handed out does not break a walk.
  std::vector<int> visited;
  for (ItemPtr& item : pool.ActiveObjects()) {
    visited.push_back(item->id);
    pool.Free(item);
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 4}));
  EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST(ObjectPoolTest, ObjectLentDuringAWalkIsVisitedUnlessTheWalkStoodAtTheLast) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(4);
  pool.Allocate();  // 0
  pool.Allocate();  // 1
  std::vector<int> visited;
  for (ItemPtr& item : pool.ActiveObjects()) {
    visited.push_back(item->id);
    if (item->id == 0) pool.Allocate();  // 2: appended while the walk is at 0
    if (item->id == 2) pool.Allocate();  // 3: appended while the walk is at the last
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
}

TEST(ObjectPoolTest, WalkCannotBeRestartedAndShrinkingDuringAWalkIsSafe) {
  PoolFixture f;
  ObjectPool<ItemPtr> pool = f.MakePool(3);
  for (int i = 0; i < 3; ++i) pool.Allocate();
  // Kept in a variable so that begin() can be called a second time below; the range-for uses up
  // the first call.
  auto walk = pool.ActiveObjects();
  std::vector<int> visited;
  for (ItemPtr& item : walk) {
    visited.push_back(item->id);
    if (item->id == 0) pool.Size(1);  // releases 2 and 1 while the walk holds 1
  }
  EXPECT_EQ(visited, (std::vector<int>{0}));
  EXPECT_THROW(walk.begin(), std::logic_error);
}

// The node sits inside the item and points back to it, so a pooled item must keep its address. The
// tests own items through unique_ptr, so a growing vector moves the pointers and not the items.
struct LogLine : IObjectPoolFFItem<LogLine> {
  explicit LogLine(int n) : id(n), node(this) {}
  ObjectPoolListNode<LogLine*>& _pObjectPoolListNode() override { return node; }
  int id;
  ObjectPoolListNode<LogLine*> node;
};

TEST(ObjectPoolFFTest, ItemsCarryTheirOwnNodes) {
  std::vector<std::unique_ptr<LogLine>> owned;
  ObjectPoolFF<LogLine> pool(
      3,
      [&] {
        owned.push_back(std::make_unique<LogLine>(static_cast<int>(owned.size())));
        return owned.back().get();
      },
      [](LogLine*) {});
  LogLine* a = pool.Allocate();
  LogLine* b = pool.Allocate();
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 1);
  pool.Free(a);
  EXPECT_EQ(pool.ActiveCount(), 1);
  // When a came back, item 2 was already waiting, so the free list reads 2, then a.
  EXPECT_EQ(pool.Allocate(), owned[2].get());  // free the longest first
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.Allocate(), nullptr);
  EXPECT_EQ(a->_pObjectPoolListNode().List(), &pool.ActiveList());
}

TEST(ObjectPoolFFTest, GivingBackAnItemThatIsNotActiveIsAMisuse) {
  std::vector<std::unique_ptr<LogLine>> owned;
  ObjectPoolFF<LogLine> pool(2, [&] {
    owned.push_back(std::make_unique<LogLine>(static_cast<int>(owned.size())));
    return owned.back().get();
  });
  LogLine* a = pool.Allocate();
  pool.Free(a);
  EXPECT_THROW(pool.Free(a), std::logic_error);  // free already
  LogLine stranger(42);
  EXPECT_THROW(pool.Free(&stranger), std::logic_error);
  EXPECT_EQ(pool.FreeCount(), 2);  // the lists are intact
  EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST(ObjectPoolFFTest, ReleaseFunctionMayDestroyTheItemWithItsNode) {
  std::vector<std::unique_ptr<LogLine>> owned;
  ObjectPoolFF<LogLine> pool(
      2,
      [&] {
        owned.push_back(std::make_unique<LogLine>(static_cast<int>(owned.size())));
        return owned.back().get();
      },
      [&](LogLine* line) {
        // Resets the pointer but keeps its slot, so both slots can be checked for null below. The
        // node dies with the item, so the pool must be done with it before this call.
        for (auto& p : owned)
          if (p.get() == line) p.reset();
      });
  pool.Size(0);
  EXPECT_EQ(pool.Size(), 0);
  EXPECT_EQ(owned[0], nullptr);
  EXPECT_EQ(owned[1], nullptr);
}

}  // namespace
