/*
 * Checks how a sound pool hands out, takes over and takes back its voices. The pool keeps two
 * index lists: a stack of free voices and a list of used ones in claim order. Each has a head that
 * is the index of its last valid entry, so -1 means empty and the count is head + 1. A claim pops
 * the stack, or with no free voice takes one of lower priority in place; a return closes the gap
 * in the used list and pushes the index back. The single cases pin these rules, and a random run
 * compares both lists with a simple model.
 */
#include <algorithm>
#include <random>
#include <vector>

#include "SoundTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "shell/sound/SoundFacadePool.h"
#include "shell/sound/SoundFacadePooledElement.h"
#include "shell/sound/SoundSpawnBehaviours.h"

namespace {

using VeltoEngine::SoundFacadePool;
using VeltoEngine::SoundFacadePooledElement;
using VeltoEngine::SoundFacadeSoundEffectInfo;

class SoundPoolTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::AudioEngine::UseSilentOutput();
    // Claim() looks a spawn behaviour up by name, so registration has to come first.
    VeltoEngine::SoundSpawnBehaviourRegistrar::Register();
    parent = engine::GameObject::Create("Facade")->transform();
  }
  // Claims a voice for a silent group of `priority`.
  SoundFacadePooledElement* Claim(SoundFacadePool& pool, int priority) {
    SoundFacadePooledElement* e = pool.GetFreeElement(priority);
    if (e) {
      // LoadAudio() receives the record by reference. Holding each one through its own pointer
      // keeps its address fixed when the vector grows.
      records.push_back(std::make_unique<SoundFacadeSoundEffectInfo>(soundtest::Effect("P" + std::to_string(priority), nullptr, priority)));
      e->LoadAudio(*records.back(), 10, nullptr, nullptr, {}, VeltoEngine::SoundSpawnBehaviourBase::Find("SoundSpawnBehaviourBase"),
                   {}, nullptr);
    }
    return e;
  }
  std::vector<int> Used(const SoundFacadePool& pool) {
    // A head of -1 makes both iterators equal and the result empty.
    return {pool._pUsedElements().begin(), pool._pUsedElements().begin() + pool._pUsedElementHead() + 1};
  }
  engine::Transform* parent = nullptr;
  std::vector<std::unique_ptr<SoundFacadeSoundEffectInfo>> records;
};

TEST_F(SoundPoolTest, FreshPoolHandsOutFromTheTopAndReusesTheLastReturned) {
  SoundFacadePool pool(32, "OneShot", parent);
  EXPECT_EQ(parent->childCount(), 32);
  // Indexes are stacked from 0 upwards, so a fresh pool of 32 starts with 31.
  for (int expected : {31, 30, 29}) EXPECT_EQ(pool.GetFreeElement(0)->_pPoolIndex(), expected);
  SoundFacadePooledElement* second = pool.ElementAt(30);
  pool.ReturnToPool(second);
  EXPECT_EQ(pool.GetFreeElement(0), second);
  EXPECT_EQ(pool.ElementAt(31)->gameObject()->GetName(), "OneShotSFXPool31");
}

TEST_F(SoundPoolTest, TakeOverPicksTheFirstOfTheLowestStrictlyLowerPriority) {
  SoundFacadePool pool(4, "OneShot", parent);
  // Used positions 0 to 3 now hold priorities 2, 1, 1 and 3, and no voice is free.
  for (int p : {2, 1, 1, 3}) ASSERT_NE(Claim(pool, p), nullptr);
  SoundFacadePooledElement* atPosition1 = pool.UsedAt(1);

  EXPECT_EQ(pool.GetFreeElement(1), nullptr) << "equal priority never takes over";
  // Positions 1 and 2 both hold the lowest priority, 1, and the earlier one wins.
  EXPECT_EQ(pool.GetFreeElement(2), atPosition1);
  EXPECT_EQ(pool.UsedAt(1), atPosition1) << "a taken-over voice keeps its place";
  EXPECT_EQ(pool._pUsedElementHead(), 3);
}

TEST_F(SoundPoolTest, ReturningShiftsLaterVoicesDownAndIgnoresStrangers) {
  SoundFacadePool pool(3, "Looping", parent);
  SoundFacadePool other(1, "Other", parent);
  for (int i = 0; i < 3; ++i) pool.GetFreeElement(0);
  EXPECT_EQ(Used(pool), (std::vector<int>{2, 1, 0}));
  // The stranger's index 0 is also in use in `pool`, so a return that went by index alone would
  // free the wrong voice.
  pool.ReturnToPool(other.ElementAt(0));
  pool.ReturnToPool(nullptr);
  EXPECT_EQ(pool._pUsedElementHead(), 2);

  pool.ReturnToPool(pool.UsedAt(0));
  // Voice 2 left the front, so 1 and 0 moved down and -1 fills the freed slot. An unused head of 0
  // means one free voice.
  EXPECT_EQ(pool._pUsedElements(), (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(pool._pUnusedElementHead(), 0);
  // A second push of the same index would let two claims share one voice.
  pool.ReturnToPool(pool.ElementAt(2));  // already free
  EXPECT_EQ(pool._pUnusedElementHead(), 0);
}

// Random claims (at random priorities) and returns against a plain model
// of the free stack and the used list.
TEST_F(SoundPoolTest, RandomClaimsAndReturnsKeepBothListsExact) {
  constexpr int SIZE = 8;
  SoundFacadePool pool(SIZE, "OneShot", parent);
  std::vector<int> freeStack, used;
  std::vector<int> priorityOf(SIZE, 0);
  for (int i = 0; i < SIZE; ++i) freeStack.push_back(i);
  // The fixed seed makes a failing step repeatable.
  std::mt19937 rng(7);
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE(step);
    if (rng() % 2 && !used.empty()) {
      const int index = used[rng() % used.size()];
      pool.ReturnToPool(pool.ElementAt(index));
      used.erase(std::find(used.begin(), used.end(), index));
      freeStack.push_back(index);
    } else {
      const int priority = static_cast<int>(rng() % 4);
      SoundFacadePooledElement* got = Claim(pool, priority);
      int expected = -1;
      if (!freeStack.empty()) {
        expected = freeStack.back();
        freeStack.pop_back();
        used.push_back(expected);
      } else {
        // Starting at the requested priority with a strict comparison finds just lower voices, and
        // the first among equals. A request at 2 against 3, 1, 0, 0 picks the third. With none
        // lower, `expected` stays -1 and the claim must fail.
        int lowest = priority;
        for (int i : used)
          if (priorityOf[static_cast<size_t>(i)] < lowest) lowest = priorityOf[static_cast<size_t>(i)], expected = i;
      }
      // A taken-over voice gets the new priority but keeps its position, so `used` is left
      // unchanged in that case.
      if (expected >= 0) priorityOf[static_cast<size_t>(expected)] = priority;
      ASSERT_EQ(got ? got->_pPoolIndex() : -1, expected);
    }
    ASSERT_EQ(Used(pool), used);
    // Each head is one less than its count: 3 free and 5 used give 2 + 1 + 4 + 1 = 8. No voice may
    // be lost or listed twice.
    ASSERT_EQ(pool._pUnusedElementHead() + 1 + pool._pUsedElementHead() + 1, SIZE);
    for (int i = 0; i <= pool._pUnusedElementHead(); ++i)
      ASSERT_EQ(pool._pUnusedElements()[static_cast<size_t>(i)], freeStack[static_cast<size_t>(i)]);
  }
}

TEST_F(SoundPoolTest, ReportListsFreeVoicesFromTheBottomThenUsedInOrder) {
  SoundFacadePool pool(3, "OneShot", parent);
  // The claim takes voice 2 from the top, which leaves 0 and 1 for the free part of the report.
  pool.GetFreeElement(0);
  EXPECT_EQ(pool.ReportPools(), "Unused Elements\nOneShotSFXPool0\nOneShotSFXPool1\n\n\nUsed Elements\nOneShotSFXPool2\n");
}

}  // namespace
