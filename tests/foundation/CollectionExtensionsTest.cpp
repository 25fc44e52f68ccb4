/*
 * Checks list helpers, a read-only list view and a weak reference against small containers built
 * in each test. Searches and draws answer with the element type's default, or -1 for a position,
 * when there is nothing to return. The safe copies ignore bad arguments, while SetCount and its
 * variants throw before touching the list. The view holds a getter rather than a list, so its
 * reads follow whatever the getter returns at that moment. Tests that need the random generator,
 * the log or game objects run on fixtures derived from EngineTest.
 */
#include "foundation/collections/CollectionExtensions.h"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/testing/EngineTest.h"
#include "foundation/collections/NullableWeakRef.h"
#include "foundation/collections/ReadOnlyListWrapper.h"

namespace {

namespace CE = CollectionExtensions;
using VeltoEngine::ArgumentOutOfRangeError;
using VeltoEngine::NotImplementedError;
using VeltoEngine::NullReferenceError;
using VeltoEngine::ReadOnlyListWrapper;

TEST(CollectionExtensionsTest, SearchingAndEnds) {
  const std::vector<int> empty;
  const std::vector<int> list{4, 7, 7, 9};
  // An empty list gives 0, which a caller cannot tell from a stored 0; check the size first where
  // that matters.
  EXPECT_EQ(CE::First(empty), 0);
  EXPECT_EQ(CE::Last(empty), 0);
  EXPECT_EQ(CE::First(list), 4);
  EXPECT_EQ(CE::Last(list), 9);
  // 7 sits at positions 1 and 2, and the first match wins.
  EXPECT_EQ(CE::IndexOf(list, 7), 1);
  EXPECT_EQ(CE::IndexOf(list, 8), -1);
  EXPECT_TRUE(CE::Contains(list, 9));
  const std::array<std::string, 2> names{"a", "b"};
  EXPECT_EQ(CE::Last(names), "b");
  const std::vector<std::shared_ptr<int>> pointers{nullptr};
  EXPECT_EQ(CE::First(std::vector<std::shared_ptr<int>>{}), nullptr);
  // A stored null counts as an element, so searching for null finds position 0 instead of -1.
  EXPECT_EQ(CE::IndexOf(pointers, nullptr), 0);
}

TEST(CollectionExtensionsTest, FindAllMakesANewList) {
  const std::vector<int> list{1, 2, 3, 4};
  EXPECT_EQ(CE::FindAll(list, [](const int& v) { return v % 2 == 0; }), (std::vector<int>{2, 4}));
  const std::vector<int> all = CE::FindAll(list);
  EXPECT_EQ(all, list);
  // Equal contents at a different address show that the result has its own storage, even when no
  // filter is given.
  EXPECT_NE(all.data(), list.data());
  EXPECT_EQ(VeltoEngine::ReadOnlyListExtensions::FindAll(list), list);
}

TEST(CollectionExtensionsTest, ForEachVisitsElementsAppendedOnTheWay) {
  std::vector<int> list{1, 2};
  std::vector<int> seen;
  // With {1, 2}, visiting 1 appends 3 and visiting 2 appends 4. Both are then visited and append
  // nothing, which ends the loop. A size taken once before the loop would stop after 2.
  CE::ForEach<int>(list, [&](int v) {
    seen.push_back(v);
    if (v < 3) list.push_back(v + 2);  // may reallocate: the action holds a copy
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  // An empty action is accepted and does nothing.
  CE::ForEach<int>(list, {});
  int sum = 0;
  VeltoEngine::ReadOnlyListExtensions::ForEach(list, [&](const int& v) { sum += v; });
  EXPECT_EQ(sum, 10);
}

class RandomCollectionTest : public engine::testing::EngineTest {};

TEST_F(RandomCollectionTest, GetRandomCoversTheListAndHonoursItsForms) {
  // The fixed seed repeats the same draws on each run, so the coverage check cannot pass one time
  // and fail the next.
  engine::Random::InitState(99);
  const std::vector<char> list{'a', 'b', 'c'};
  std::set<char> seen;
  for (int i = 0; i < 200; ++i) seen.insert(CE::GetRandom(list));
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(CE::GetRandom(std::vector<char>{}), '\0');
  EXPECT_EQ(CE::GetRandom(list, [](const char& c) { return c == 'b'; }), 'b');
  // A filter that matches nothing is treated like an empty list.
  EXPECT_EQ(CE::GetRandom(list, [](const char&) { return false; }), '\0');

  std::vector<int> bag{1, 2, 3};
  // The flag also takes the drawn element out of the list. Which one goes is random, so the test
  // checks the size and the absence of the drawn value; that needs distinct elements.
  const int taken = CE::GetRandom(bag, true);
  EXPECT_EQ(bag.size(), 2u);
  EXPECT_FALSE(CE::Contains(bag, taken));
}

TEST_F(RandomCollectionTest, GetRandomExcludingNeverReturnsTheExcludedPosition) {
  engine::Random::InitState(5);
  // Excluding the sole element leaves nothing to draw, so the result is the default 0, as for an
  // empty list.
  EXPECT_EQ(CE::GetRandom(std::vector<int>{7}, 7), 0);
  EXPECT_EQ(CE::GetRandom(std::vector<int>{}, 7), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CE::GetRandom(std::vector<int>{1, 2}, 1), 2);
  const std::vector<int> list{10, 20, 30, 40};
  std::array<int, 4> counts{};
  // IndexOf turns the drawn value back into its position, which works because the four values are
  // distinct.
  for (int i = 0; i < 10000; ++i) ++counts[static_cast<size_t>(CE::IndexOf(list, CE::GetRandom(list, 20)))];
  EXPECT_EQ(counts[1], 0);
  // The three remaining positions should share 10000 draws evenly, about 3333 each, give or take
  // 300. Passing an excluded hit on to its neighbour would give that neighbour about 5000 and fail
  // here.
  for (size_t i : {0u, 2u, 3u}) EXPECT_NEAR(counts[i], 10000 / 3, 300) << i;
  std::set<int> any;
  for (int i = 0; i < 100; ++i) any.insert(CE::GetRandom(list, 99));  // not in the list: any element
  EXPECT_EQ(any.size(), 4u);
}

TEST(CollectionExtensionsTest, NewArraysAndRemoval) {
  EXPECT_EQ(CE::Push(std::vector<int>{1}, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(CE::Add(std::vector<int>{1}, std::vector<int>{2, 3}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CE::Concat(std::vector<int>{}, std::vector<int>{4}), (std::vector<int>{4}));
  std::vector<int> list{1, 2, 1, 3};
  // Each item removes one occurrence: 1 takes the first 1, 3 takes the 3, and 5 is absent and
  // ignored. The second 1 stays, leaving {2, 1}.
  CE::Remove(list, std::vector<int>{1, 3, 5});
  EXPECT_EQ(list, (std::vector<int>{2, 1}));
  CE::Remove(list, list);  // the items may be the list itself
  EXPECT_TRUE(list.empty());
}

TEST(CollectionExtensionsTest, CloneToKeepsTheTarget) {
  struct Case {
    std::vector<int> source, target;
  };
  // The cases cover a target that is longer, shorter, and due to become empty. Each case is taken
  // by value because the elements of an initializer list are const and the target must change.
  for (Case c : {Case{{1, 2}, {7, 8, 9}}, Case{{1, 2, 3}, {7}}, Case{{}, {1}}}) {
    const int* before = c.target.capacity() ? c.target.data() : nullptr;
    CE::CloneTo(c.source, &c.target);
    EXPECT_EQ(c.target, c.source);
    // Of the three cases, the empty source alone gets past this test: its target already has room,
    // so the buffer must stay. Copying three elements into {7} may need a new one.
    if (c.source.size() <= 1 && before) {
      EXPECT_EQ(c.target.data(), before);
    }
  }
  CE::CloneTo(std::vector<int>{1}, static_cast<std::vector<int>*>(nullptr));
}

TEST(CollectionExtensionsTest, SafeCopyToCopiesWhatFitsAndNeverFails) {
  const std::vector<int> list{0, 1, 2, 3, 4};
  std::vector<int> array(4, -1);
  // From position 3 the source has two elements left and from position 1 the target has three
  // slots, so the count of 10 is cut to 2. Values 3 and 4 land in slots 1 and 2.
  CE::SafeCopyTo(&list, 3, &array, 1, 10);
  EXPECT_EQ(array, (std::vector<int>{-1, 3, 4, -1}));
  struct Guard {
    int sourceStart, targetStart, count;
  };
  // In order: a negative source start, a negative target start, a start at the end of the source,
  // a start at the end of the target, and a count of zero.
  for (Guard g : {Guard{-1, 0, 1}, Guard{0, -1, 1}, Guard{5, 0, 1}, Guard{0, 4, 1}, Guard{0, 0, 0}}) {
    std::vector<int> untouched(4, -1);
    CE::SafeCopyTo(&list, g.sourceStart, &untouched, g.targetStart, g.count);
    EXPECT_EQ(untouched, std::vector<int>(4, -1));
  }
  CE::SafeCopyTo(static_cast<const std::vector<int>*>(nullptr), 0, &array, 0, 1);
  CE::SafeCopyTo(&list, 0, static_cast<std::vector<int>*>(nullptr), 0, 1);
  std::vector<int> full{1};
  CE::SafeClear(&full);
  EXPECT_TRUE(full.empty());
  CE::SafeClear(static_cast<std::vector<int>*>(nullptr));
}

class LoggedCollectionTest : public engine::testing::EngineTest {};

TEST_F(LoggedCollectionTest, SetLengthResizesOrLogsAMissingArray) {
  std::optional<std::vector<char>> array = std::vector<char>{'a', 'b'};
  CE::SetLength(array, 4, 'v', false);
  EXPECT_EQ(*array, (std::vector<char>{'a', 'b', 'v', 'v'}));
  CE::SetLength(array, 1, 'v', false);
  EXPECT_EQ(*array, (std::vector<char>{'a'}));
  const char* same = array->data();
  // The length already matches, so the buffer stays where it is and the fill value goes unused.
  CE::SetLength(array, 1, 'z', false);
  EXPECT_EQ(array->data(), same);
  std::optional<std::vector<char>> missing;
  // The last argument decides what happens to a missing array: false logs an error and leaves it
  // missing, true creates it.
  CE::SetLength(missing, 2, 'x', false);
  EXPECT_FALSE(missing);
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "array is null"));
  CE::SetLength(missing, 2, 'x', true);
  EXPECT_EQ(*missing, (std::vector<char>{'x', 'x'}));
  // A negative length is taken as 0.
  CE::SetLength(missing, -3, 'x', true);
  EXPECT_TRUE(missing->empty());
}

TEST(CollectionExtensionsTest, SetCountCallsBackWithIndices) {
  std::vector<std::string> calls;
  // The returned lambda copies the pointer because the parameter is gone once note returns; calls
  // outlives both and is held by reference.
  auto note = [&](const char* what) { return [&calls, what](int i) { calls.push_back(what + std::to_string(i)); }; };
  std::vector<int> list{1, 2, 3};
  // Going from 3 to 1 removes from the end, so the indices count down and each pair of callbacks
  // names the same position.
  CE::SetCount(&list, 1, 0, note("pre-add "), note("added "), note("pre-remove "), note("removed "));
  EXPECT_EQ(calls, (std::vector<std::string>{"pre-remove 2", "removed 2", "pre-remove 1", "removed 1"}));
  calls.clear();
  list = {1, 2, 3};
  CE::SetCount(&list, 5, 9, note("pre-add "), note("added "), note("pre-remove "), note("removed "));
  EXPECT_EQ(calls, (std::vector<std::string>{"pre-add 3", "added 3", "pre-add 4", "added 4"}));
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 9, 9}));
  // Unlike the other two, a negative minimum is no error: the list already has more than that.
  CE::SetCountAtLeast(&list, -2, 0);  // nothing to add
  EXPECT_EQ(list.size(), 5u);
}

TEST(CollectionExtensionsTest, SetCountFailuresChangeNothing) {
  std::vector<int> list{1, 2};
  EXPECT_THROW(CE::SetCountAtLeast(static_cast<std::vector<int>*>(nullptr), 1, 0), NullReferenceError);
  try {
    CE::SetCountAtMost(&list, -1);
    // Reached only if nothing was thrown, so a silent return fails the test.
    FAIL();
  } catch (const ArgumentOutOfRangeError& e) {
    EXPECT_EQ(e.ParamName(), "countAtMost");
    EXPECT_EQ(e.ActualValue(), -1);
    // A match at position 0 means the message starts with this text; whatever follows it is left
    // open.
    EXPECT_EQ(std::string(e.what()).rfind("expected non-negative value", 0), 0u);
  }
  try {
    CE::SetCount(&list, -4, 0);
    FAIL();
  } catch (const ArgumentOutOfRangeError& e) {
    EXPECT_EQ(e.ParamName(), "count");
  }
  try {
    CE::SetCount(static_cast<std::vector<int>*>(nullptr), 1, 0);
    FAIL();
  } catch (const NullReferenceError& e) {
    EXPECT_STREQ(e.what(), "list is null");
  }
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
}

TEST(ReadOnlyListWrapperTest, ReadsFollowTheViewedListAndChangesFail) {
  std::vector<int> first{1, 2, 3};
  std::vector<int> second{9};
  const std::vector<int>* current = &first;
  // The getter captures current by reference, so pointing current at another list switches the
  // view without rebuilding it.
  ReadOnlyListWrapper<int> view([&] { return current; });
  EXPECT_EQ(view.Count(), 3);
  EXPECT_EQ(CE::Last(view), 3);
  EXPECT_TRUE(view.Contains(2));
  current = &second;
  EXPECT_EQ(view.Count(), 1);
  EXPECT_EQ(view[0], 9);
  EXPECT_THROW(view[1], std::out_of_range);
  int sum = 0;
  for (int v : view) sum += v;
  EXPECT_EQ(sum, 9);
  std::vector<int> array(3, 0);
  // One element copied to slot 2 just fits an array of three; starting at slot 3 leaves no room
  // and throws.
  view.CopyTo(array, 2);
  EXPECT_EQ(array, (std::vector<int>{0, 0, 9}));
  EXPECT_THROW(view.CopyTo(array, 3), std::out_of_range);
  EXPECT_TRUE(view.IsReadOnly());

  struct Change {
    std::function<void()> call;
    const char* message;
  };
  const Change changes[] = {
      {[&] { view.Set(0, 1); }, "Cannot set item in readonly list"},
      {[&] { view.Add(1); }, "Cannot add item in readonly list"},
      {[&] { view.Clear(); }, "Cannot clear items in readonly list"},
      {[&] { view.Insert(0, 1); }, "Cannot insert item in readonly list"},
      {[&] { view.Remove(9); }, "Cannot remove item in readonly list"},
      {[&] { view.RemoveAt(0); }, "Cannot remove item in readonly list"},
  };
  for (const Change& c : changes) {
    try {
      c.call();
      FAIL() << c.message;
    } catch (const NotImplementedError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The refused calls left the viewed list as it was.
  EXPECT_EQ(second, (std::vector<int>{9}));

  VeltoEngine::ReadOnlyListWrapperBase<int> both(&first, [&] { return &second; });
  EXPECT_EQ(both._pWrappedList(), &first);  // the list wins
  // A getter that returns null reads as an empty list.
  ReadOnlyListWrapper<int> nothing([] { return static_cast<const std::vector<int>*>(nullptr); });
  EXPECT_EQ(nothing.Count(), 0);
  EXPECT_EQ(nothing.IndexOf(1), -1);
}

class WeakRefTest : public engine::testing::EngineTest {};

TEST_F(WeakRefTest, ReadsAsNothingWhenUnsetOrGone) {
  NullableWeakRef<int> plain;
  EXPECT_EQ(plain._pTarget(), nullptr);
  auto value = std::make_shared<int>(3);
  // With an argument _pTarget sets the target, without one it reads it.
  plain._pTarget(value);
  EXPECT_EQ(*plain._pTarget(), 3);
  // This drops the last owner, since the weak reference does not keep the value alive.
  value.reset();
  EXPECT_EQ(plain._pTarget(), nullptr);

  NullableWeakRef<engine::GameObject> object;
  EXPECT_EQ(object._pTarget(), nullptr);
  // Engine objects are held by raw pointer, so here it is DestroyImmediate, not a reference count,
  // that ends the target.
  engine::GameObject* go = engine::GameObject::Create("Target");
  object._pTarget(go);
  EXPECT_EQ(object._pTarget(), go);
  engine::DestroyImmediate(go);
  EXPECT_EQ(object._pTarget(), nullptr);
}

}  // namespace
