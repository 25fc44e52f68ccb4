/*
 * Exercises an arbiter that settles one boolean from competing requests, each carrying a source, a
 * priority and a wanted state. The tests give it a setter and a getter over a recording switch,
 * send requests, then check the switch, the history of setter calls or the number of requests
 * held. The highest priority decides, while a tie between opposite states, or having no request,
 * gives the default. A table drives runs of adds and removes, and single tests cover request
 * identity, null and destroyed sources, reentry and the debug text.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "shell/requests/BooleanStateRequests.h"

namespace {

using engine::LogType;
using VeltoEngine::BooleanStateRequests;
using Field = BooleanStateRequests::ERequestField;

// A switch that records every call of its setter.
struct Switch {
  bool value = false;
  std::vector<bool> sets;

  // The returned function captures this, so the Switch must outlive the requests object that holds
  // it and must not be moved meanwhile. Here the switch is a fixture member or a local declared
  // before the requests.
  BooleanStateRequests::DSetState Setter() {
    return [this](bool v) {
      sets.push_back(v);
      value = v;
    };
  }
  // Reads the live value rather than the last one set, which lets a test change the switch
  // directly and have the arbiter notice.
  BooleanStateRequests::DGetState Getter() {
    return [this] { return value; };
  }
};

class BooleanStateRequestsTest : public engine::testing::EngineTest {
 protected:
  Switch _switch;
  BooleanStateRequests::Context _a{"A"};
  BooleanStateRequests::Context _b{"B"};
};

// The switch starts on with a default of off, so the constructor calls the setter once. The second
// switch already matches its default, and its history stays empty.
TEST_F(BooleanStateRequestsTest, ConstructionPutsTheSwitchToTheDefaultOnlyWhenItDiffers) {
  _switch.value = true;
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), false);
  EXPECT_EQ(_switch.sets, (std::vector<bool>{false}));

  Switch already;
  BooleanStateRequests quiet(already.Setter(), already.Getter(), false);
  EXPECT_TRUE(already.sets.empty());
}

// A sequence of requests, and the switch after each step.
struct Step {
  // True adds the source's request or updates the one it has; false removes it.
  bool add;
  int source;  // 0 = A, 1 = B
  // Under the default identity a removal matches by source alone, so on a removing step neither
  // the priority nor the state has to match the stored request.
  int priority;
  bool state;
  bool expected;
};
struct SequenceCase {
  const char* name;
  // Also the value the switch starts with, so construction makes no setter call and the history
  // holds changes caused by the steps alone.
  bool defaultState;
  std::vector<Step> steps;
};

class BooleanStateRequestsSequenceTest : public BooleanStateRequestsTest,
                                         public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(BooleanStateRequestsSequenceTest, SwitchFollowsTheDecidingRequests) {
  const SequenceCase& c = GetParam();
  _switch.value = c.defaultState;
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), c.defaultState);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    requests.RequestState(s.add, s.source == 0 ? &_a : &_b, s.priority, s.state);
    EXPECT_EQ(_switch.value, s.expected) << "after step " << i;
  }
  // The setter only ever ran to change the switch.
  for (size_t i = 1; i < _switch.sets.size(); ++i) EXPECT_NE(_switch.sets[i], _switch.sets[i - 1]);
}

// In SameSourceUpdatesItsOneRequest, A's second call replaces its priority 0 request with off at
// 7, which beats B's on at 3. Removing A with priority 99 still matches, and B then turns the
// switch on. A request at INT_MIN ranks no higher than the default, so INT_MIN + 1 is the lowest
// priority that can decide. The names become test name suffixes, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Sequences, BooleanStateRequestsSequenceTest,
    ::testing::Values(
        SequenceCase{"OneRequestOnThenOff", false, {{true, 0, 0, true, true}, {false, 0, 0, true, false}}},
        SequenceCase{"HigherPriorityWins",
                     false,
                     {{true, 0, 0, true, true}, {true, 1, 5, false, false}, {false, 1, 5, false, true}}},
        SequenceCase{"DisagreementAtTopGivesDefaultOff", false, {{true, 0, 3, true, true}, {true, 1, 3, false, false}}},
        SequenceCase{"DisagreementAtTopGivesDefaultOn", true, {{true, 0, 3, true, true}, {true, 1, 3, false, true}}},
        SequenceCase{"LowestPriorityCannotBeatTheDefault",
                     false,
                     {{true, 0, INT_MIN, true, false}, {true, 1, INT_MIN + 1, true, true}}},
        SequenceCase{"SameSourceUpdatesItsOneRequest",
                     false,
                     {{true, 0, 0, true, true}, {true, 0, 7, false, false}, {true, 1, 3, true, false},
                      {false, 0, 99, true, true}}},
        SequenceCase{"ListOrderDoesNotMatter",
                     false,
                     {{true, 1, 5, true, true}, {true, 0, 1, false, true}, {false, 1, 0, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Five calls give two sets: the first add turns the switch on and the first removal turns it off.
// The repeated add changes nothing, and the last two removals find no request.
TEST_F(BooleanStateRequestsTest, RepeatedRequestAndUnmatchedRemoveCallNoSetter) {
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), false);
  requests.RequestState(true, &_a, 0, true);
  requests.RequestState(true, &_a, 0, true);
  requests.RequestState(false, &_a, 0, true);
  requests.RequestState(false, &_a, 0, true);
  requests.RequestState(false, &_b, 0, true);
  EXPECT_EQ(_switch.sets, (std::vector<bool>{true, false}));
}

TEST_F(BooleanStateRequestsTest, IdentityFieldsDecideWhatCountsAsTheSameRequest) {
  {
    SCOPED_TRACE("no identity fields: one request at most");
    Switch sw;
    BooleanStateRequests requests(sw.Setter(), sw.Getter(), false, Field::NULL_);
    // With no identity fields any two requests count as the same, so B's call overwrites A's,
    // source included.
    requests.RequestState(true, &_a, 0, true);
    requests.RequestState(true, &_b, 0, false);
    EXPECT_EQ(requests._pRequestCount(), 1u);
    std::string who;
    requests.ForEachStateRequest([&](const BooleanStateRequests::Source& s, int, bool) { who = s.ToString(); });
    EXPECT_EQ(who, "B");
    EXPECT_FALSE(sw.value);
  }
  {
    SCOPED_TRACE("source and priority: one request per priority");
    Switch sw;
    BooleanStateRequests requests(sw.Setter(), sw.Getter(), false, Field::SOURCE | Field::PRIORITY);
    requests.RequestState(true, &_a, 1, true);
    requests.RequestState(true, &_a, 2, true);
    EXPECT_EQ(requests._pRequestCount(), 2u);
    // A holds requests at 1 and 2, so a removal at 3 matches neither and the count stays at 2.
    requests.RequestState(false, &_a, 3, true);
    EXPECT_EQ(requests._pRequestCount(), 2u);
    requests.RequestState(false, &_a, 2, true);
    requests.RequestState(false, &_a, 1, true);
    EXPECT_EQ(requests._pRequestCount(), 0u);
    EXPECT_FALSE(sw.value);
  }
}

TEST_F(BooleanStateRequestsTest, NullSourceIsRefusedOnAddAndWarnedOnRemove) {
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), false);
  requests.RequestState(true, &_a, 0, true);
  // At priority 9 this would outrank A and turn the switch off if it were accepted.
  requests.RequestState(true, nullptr, 9, false);
  EXPECT_TRUE(log().Contains(LogType::Error, "[BooleanStateRequests] Can not add request with null source!"));
  EXPECT_EQ(requests._pRequestCount(), 1u);
  requests.RequestState(false, nullptr, 0, true);
  EXPECT_TRUE(log().Contains(LogType::Warning, "[BooleanStateRequests] Removing request with null source!"));
  EXPECT_EQ(requests._pRequestCount(), 1u);
  EXPECT_TRUE(_switch.value);
}

TEST_F(BooleanStateRequestsTest, DefaultChangesTheSwitchOnlyWhenNoRequestDecides) {
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), false);
  requests.RequestState(true, &_a, 0, false);
  // A's request for off still decides, so the new default shows up once Clear has dropped that
  // request.
  requests.SetDefaultState(true);
  EXPECT_FALSE(_switch.value);
  requests.Clear();
  EXPECT_TRUE(_switch.value);
  EXPECT_EQ(requests._pRequestCount(), 0u);
}

TEST_F(BooleanStateRequestsTest, SwitchChangedBehindItsBackIsPutRightAtTheNextChange) {
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), false);
  requests.RequestState(true, &_a, 0, true);
  _switch.value = false;
  EXPECT_FALSE(_switch.value);
  // B agrees with A, so the wanted state does not change here. The switch is put right because the
  // getter reports off while on is wanted.
  requests.RequestState(true, &_b, 0, true);
  EXPECT_TRUE(_switch.value);
}

TEST_F(BooleanStateRequestsTest, DestroyedObjectSourceStopsCounting) {
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), false);
  engine::GameObject* blocker = engine::GameObject::Create("Blocker");
  requests.RequestState(true, blocker, 0, true);
  EXPECT_TRUE(_switch.value);
  engine::DestroyImmediate(blocker);
  EXPECT_FALSE(requests._pDesiredState());
  // A new object, even at the same address, is another source.
  engine::GameObject* next = engine::GameObject::Create("Next");
  // Must not match the request left by the destroyed blocker, since a source is more than its
  // address.
  requests.RequestState(false, next, 0, true);
  requests.RequestState(true, &_b, 0, false);
  EXPECT_FALSE(_switch.value);
  EXPECT_EQ(requests._pRequestCount(), 1u);
}

TEST_F(BooleanStateRequestsTest, SetterThatChangesRequestsReentersSafely) {
  BooleanStateRequests* self = nullptr;
  BooleanStateRequests::Context inner{"Inner"};
  bool value = false;
  BooleanStateRequests requests(
      [&](bool v) {
        // Stored before the nested request, so that the getter already reports on while that
        // request is being handled.
        value = v;
        // Turning on asks for it to stay on under another name.
        if (v) self->RequestState(true, &inner, 1, true);
      },
      [&] { return value; }, false);
  self = &requests;
  requests.RequestState(true, &_a, 0, true);
  // Inner's request, added from within the setter, is now the one left and keeps the switch on.
  requests.RequestState(false, &_a, 0, true);
  EXPECT_TRUE(value);
  EXPECT_EQ(requests._pRequestCount(), 1u);
}

// Each request prints as name, state and priority in brackets, and a Context built without a name
// prints as Anon. A's 2 outranks -1, so both state lines read True.
TEST_F(BooleanStateRequestsTest, DebugTextListsStatesAndRequestsInOrder) {
  BooleanStateRequests requests(_switch.Setter(), _switch.Getter(), false);
  BooleanStateRequests::Context anon;
  requests.RequestState(true, &_a, 2, true);
  requests.RequestState(true, &anon, -1, false);
  EXPECT_EQ(requests.DebugInfoText(),
            "Current State: True\nDesired State: True\nRequests:\nA: True (2)\nAnon: False (-1)\n");
}

}  // namespace
