/*
 * Drives the path from a logged error to a popup: a message takes a record from a fixed pool,
 * waits for the hash of its stack trace, then waits for its turn on screen, and the record goes
 * back to the pool afterwards. Except in the last two tests, a recording view stands in for the
 * real one. The tests log through OnLogMessageReceived, step the hash job with Frames and answer
 * the popup with Press. The controller's state is static, so SetUp installs the job runner and the
 * view anew for each test.
 */
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "debug/popup/DebugLogPopup.h"
#include "debug/popup/DebugLogPopupController.h"
#include "debug/popup/StackTraceHash.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"

namespace {

using namespace VeltoEngine::DebugTools;
using Controller = DebugLogPopupController;
using Result = Controller::EPopupResult;
using engine::LogType;

// "\xC3\xA9" is two UTF-8 bytes but one character, so AsciiBytes turns it into one '?' and its
// hash equals that of "?". The four-byte emoji in the last check likewise leaves one '?' between x
// and y, not one per byte.
TEST(LogHashTest, PublishedVectorsWithArithmeticShiftsAndWrapAround) {
  struct Case {
    const char* text;
    int32_t hash;
  } cases[] = {{"", -1494218850}, {"a", 649470159}, {"abc", -34757373}, {"\xC3\xA9", -1673617121}, {"?", -1673617121}};
  for (const Case& c : cases) EXPECT_EQ(LogHash(AsciiBytes(c.text)), c.hash) << c.text;
  EXPECT_EQ(AsciiBytes("x\xF0\x9F\x98\x80y"), (std::vector<uint8_t>{'x', '?', 'y'}));
}

// A view that records what it was asked to show.
class FakePopup : public Controller::IPopup {
 public:
  bool showing = false;
  std::vector<std::string> shown;
  int32_t count = 0;
  Controller::DOnPopupResult onResult;
  std::function<void()> onClosed;

  bool _pIsShowing() const override { return showing; }
  void Show(const std::string& condition, const std::string&, LogType, int32_t logCount,
            Controller::DOnPopupResult result, std::function<void()> closed) override {
    showing = true;
    shown.push_back(condition);
    count = logCount;
    onResult = std::move(result);
    onClosed = std::move(closed);
  }
  void UpdateLogCount(int32_t logCount) override { count = logCount; }
  // Answers the popup as a user would: the result first, then the closed callback. Both callbacks
  // are moved into locals because c() can bring up the next queued popup, and Show then assigns
  // new callbacks to the members. For the same reason showing is cleared before c() runs: cleared
  // afterwards, it would mark the popup just opened as hidden.
  void Press(Result result) {
    auto r = std::move(onResult);
    auto c = std::move(onClosed);
    r(result);
    showing = false;
    c();
  }
};

class ErrorPopupTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Controller::SetJobRunner(std::make_unique<ImmediateHashJobRunner>());
    Controller::_pPopup(&view);
  }
  // Each message from a call site of its own unless a trace is given.
  void Error(const std::string& m, LogType type = LogType::Error) {
    // The message goes into the trace because the trace is what tells messages apart. Two calls
    // with "same" therefore share a trace and merge, while "A" and "B" stay separate.
    Controller::OnLogMessageReceived(m, "at " + m + "\nat y", type);
  }
  void ErrorAt(const std::string& m, const std::string& trace, LogType type = LogType::Error) {
    Controller::OnLogMessageReceived(m, trace, type);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Controller::UpdateGetHashCodeJob();
  }
  // Every record is free, waiting or on screen: never lost.
  void ExpectAllRecordsAccountedFor() {
    // A record belongs to exactly one of these places at a time. With one popup up, fifteen
    // records queued behind it and no hash running, the sum is 0 free + 15 + 1 = 16, the pool
    // size.
    const int inFlight = Controller::HashQueueCount() + Controller::PopupQueueCount() + (Controller::IsHashing() ? 1 : 0) +
                         (view.showing ? 1 : 0);
    EXPECT_EQ(Controller::FreeRecordCount() + inFlight, Controller::LOG_MESSAGE_JOB_POOL_SIZE);
  }
  FakePopup view;
};

// The pool holds sixteen records. With no frame in between, the first error goes straight to the
// hash job, the next fifteen wait in the hash queue and the seventeenth finds no free record. Once
// all are hashed, fifteen presses bring up errors 1 to 15, and one more press empties the screen.
TEST_F(ErrorPopupTest, SeventeenDifferentErrorsInOneFrame) {
  for (int i = 0; i < 17; ++i) Error("error " + std::to_string(i));
  EXPECT_EQ(Controller::FreeRecordCount(), 0);
  EXPECT_EQ(Controller::HashQueueCount(), 15);
  Frames(1);
  ASSERT_EQ(view.shown, std::vector<std::string>{"error 0"});
  Frames(20);
  EXPECT_EQ(Controller::PopupQueueCount(), 15);
  ExpectAllRecordsAccountedFor();
  for (int i = 1; i < 16; ++i) {
    // No frame is stepped after the press: closing one popup must show the next queued one by
    // itself.
    view.Press(Result::DO_SHOWING_THIS);
    EXPECT_EQ(view.shown.back(), "error " + std::to_string(i));
  }
  view.Press(Result::DO_SHOWING_THIS);
  EXPECT_EQ(view.shown.size(), 16u) << "the seventeenth was dropped";
  EXPECT_EQ(Controller::FreeRecordCount(), 16);
}

TEST_F(ErrorPopupTest, RepeatsMergeIntoTheLastQueuedMessageOnly) {
  // The first "same" makes the popup and the other four only raise its count, so one record serves
  // all five and the view hears of the rise through UpdateLogCount.
  for (int i = 0; i < 5; ++i) Error("same");
  Frames(10);
  EXPECT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.count, 5) << "updated on screen at once";

  view.Press(Result::DO_SHOWING_THIS);
  Error("A");
  Frames(2);
  // "A" is on screen when "B" and the second "A" arrive. A new message is compared with the last
  // queued one only, here "B", so the second "A" takes its own record and the order of showing is
  // A, B, A.
  Error("B");
  Error("A");
  Frames(4);
  EXPECT_EQ(view.count, 1) << "B was queued last, so the second A queues on its own";
  view.Press(Result::DO_SHOWING_THIS);
  EXPECT_EQ(view.shown.back(), "B");
  view.Press(Result::DO_SHOWING_THIS);
  EXPECT_EQ(view.shown.back(), "A");
  view.Press(Result::DO_SHOWING_THIS);
  ExpectAllRecordsAccountedFor();

}

// The identity is the stack trace alone: the message text and the kind do
// not tell two messages apart, the call site does.
TEST_F(ErrorPopupTest, IdentityIsTheStackTraceAlone) {
  struct Case {
    const char* name;
    std::string condition, trace;
    LogType type;
    bool mergesIntoTheFirst;
  };
  const std::vector<Case> cases = {
      {"same site, other text", "first", "at Load\nat Main", LogType::Error, true},
      {"same site, other kind", "warned", "at Load\nat Main", LogType::Warning, true},
      {"other site, same text", "same text", "at Save\nat Main", LogType::Error, false},
      {"no trace, against a trace", "bare", "", LogType::Error, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset drops the runner and the view along with the messages, so both are set again before
    // each case. The fresh FakePopup keeps the count and callbacks of the previous case out of
    // this one.
    Controller::Reset();
    Controller::SetJobRunner(std::make_unique<ImmediateHashJobRunner>());
    view = FakePopup{};
    Controller::_pPopup(&view);
    ErrorAt("same text", "at Load\nat Main");
    // This frame puts the first message on screen before the second is logged, so a merge shows as
    // count 2 with an empty queue, and no merge as count 1 with one message waiting.
    Frames(1);
    ErrorAt(c.condition, c.trace, c.type);
    Frames(2);
    EXPECT_EQ(view.count, c.mergesIntoTheFirst ? 2 : 1);
    EXPECT_EQ(Controller::PopupQueueCount(), c.mergesIntoTheFirst ? 0 : 1);
    ExpectAllRecordsAccountedFor();
  }

  // Two messages without a trace share the empty call site.
  Controller::Reset();
  Controller::SetJobRunner(std::make_unique<ImmediateHashJobRunner>());
  view = FakePopup{};
  Controller::_pPopup(&view);
  ErrorAt("one", "");
  Frames(1);
  ErrorAt("two", "");
  Frames(2);
  EXPECT_EQ(view.count, 2);
}

TEST_F(ErrorPopupTest, SilencingThisSilencesTheCallSite) {
  ErrorAt("disk full", "at Save\nat Main");
  Frames(1);
  view.Press(Result::DONT_SHOWING_THIS);
  ErrorAt("disk still full", "at Save\nat Main", LogType::Warning);
  ErrorAt("disk full", "at Load\nat Main");
  Frames(4);
  EXPECT_EQ(view.shown, (std::vector<std::string>{"disk full", "disk full"}))
      << "the silenced site stays quiet; the same text from another site shows";
  view.Press(Result::DO_SHOWING_THIS);
  ExpectAllRecordsAccountedFor();
}

TEST_F(ErrorPopupTest, SilencingOneOrAllAndMessagesThatNeverShow) {
  Controller::OnLogMessageReceived("plain", "", LogType::Log);
  Frames(2);
  EXPECT_TRUE(view.shown.empty());

  Error("noisy");
  Frames(1);
  view.Press(Result::DONT_SHOWING_THIS);
  Error("noisy");
  Error("other");
  Frames(4);
  EXPECT_EQ(view.shown, (std::vector<std::string>{"noisy", "other"}));

  // "other" is still on screen, so these six wait behind it. Silencing everything must release
  // them without showing them: shown stays at two entries and all sixteen records are free at the
  // end.
  for (int i = 0; i < 6; ++i) Error("queued " + std::to_string(i));
  Frames(3);
  view.Press(Result::DONT_SHOWING_ANY);
  Frames(10);
  Error("later");
  Frames(3);
  EXPECT_EQ(view.shown.size(), 2u);
  EXPECT_FALSE(view.showing);
  EXPECT_EQ(Controller::FreeRecordCount(), 16) << "waiting records went back to the pool";

  // After Reset no view is registered. A message that nobody can show must still give its record
  // back, or the pool would run dry after sixteen errors.
  Controller::Reset();
  Controller::SetJobRunner(std::make_unique<ImmediateHashJobRunner>());
  Error("no view");
  Frames(2);
  EXPECT_EQ(Controller::FreeRecordCount(), 16);
}

TEST_F(ErrorPopupTest, HashesRunOnAWorkerThreadAndTheMainThreadPolls) {
  Controller::SetJobRunner(std::make_unique<WorkerHashJobRunner>());
  Error("threaded");
  // Polled as frames would, until the worker has answered.
  for (int i = 0; i < 10000 && view.shown.empty(); ++i) {
    Frames(1);
    // With at least a millisecond per round, the 10000 rounds give the worker ten seconds or more,
    // and the loop ends as soon as the popup appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(view.shown, std::vector<std::string>{"threaded"});
  ExpectAllRecordsAccountedFor();
  Error("threaded");
  Error("pending at reset");
  // Reset waits for the running hash; nothing leaks (the sanitizers see it).
}

TEST_F(ErrorPopupTest, TheViewShowsTheKindCountAndClosesInOrder) {
  auto* root = engine::GameObject::Create("popup");
  auto* panel = engine::GameObject::Create("panel");
  // The view sits on root and shows or hides panel below it, so the component itself stays active
  // while the popup is hidden.
  panel->transform()->SetParent(root->transform());
  auto* badgeError = engine::GameObject::Create("error badge");
  auto* badgeWarning = engine::GameObject::Create("warning badge");
  auto* countObject = engine::GameObject::Create("count");
  auto* copyRoot = engine::GameObject::Create("copy");
  copyRoot->SetActive(false);
  panel->SetActive(false);
  auto* viewComponent = root->AddComponent<DebugLogPopup>();
  viewComponent->_popupRoot = panel;
  viewComponent->_typeBadge_Error = badgeError;
  viewComponent->_typeBadge_Warning = badgeWarning;
  viewComponent->_countText = countObject->AddComponent<engine::ui::Text>();
  viewComponent->_copyTextRoot = copyRoot;
  viewComponent->_copyText = copyRoot->AddComponent<engine::ui::Text>();
  // Adding the component replaces the fake that SetUp registered. The refusal tested next is
  // therefore about a second DebugLogPopup, not about a view of another kind.
  ASSERT_EQ(Controller::_pPopup(), viewComponent);
  engine::GameObject::Create("second")->AddComponent<DebugLogPopup>();
  EXPECT_EQ(Controller::_pPopup(), viewComponent) << "a second view is refused";
  EXPECT_EQ(DebugLogPopup::_pInstance(), viewComponent);

  Controller::OnLogMessageReceived("shown", "at a\nat b", LogType::Error);
  Frames(1);
  EXPECT_TRUE(viewComponent->_pIsShowing());
  EXPECT_TRUE(badgeError->activeSelf());
  EXPECT_FALSE(badgeWarning->activeSelf());
  EXPECT_EQ(viewComponent->_countText->text(), "1");
  viewComponent->OnCopyText();
  EXPECT_TRUE(copyRoot->activeSelf());
  EXPECT_EQ(viewComponent->_copyText->text(), "shown\n\nat a\nat b");
  viewComponent->OnOkButtonPressed();
  EXPECT_FALSE(viewComponent->_pIsShowing());
  // Destroying the registered view must clear the controller's pointer. The refused second view
  // still exists but does not step in.
  engine::DestroyImmediate(root);
  EXPECT_EQ(Controller::_pPopup(), nullptr);
}

// The shipped "DebugLogPopup" template: InitPopup makes a kept copy whose
// view registers itself, with every part the view needs filled in.
TEST_F(ErrorPopupTest, TheShippedTemplateMakesAWorkingView) {
  // The fake is taken out first, so the view found afterwards can only be the copy that InitPopup
  // made.
  Controller::_pPopup(nullptr);
  Controller::InitPopup();
  DebugLogPopup* popup = DebugLogPopup::_pInstance();
  ASSERT_NE(popup, nullptr) << "the template ships and its copy registers";
  EXPECT_EQ(Controller::_pPopup(), popup);
  EXPECT_TRUE(popup->gameObject()->IsKeptAcrossLoads());
  for (const auto* part : {popup->_popupRoot.Get(), popup->_typeBadge_Warning.Get(), popup->_typeBadge_Error.Get(),
                           popup->_typeBadge_Assert.Get(), popup->_typeBadge_Exception.Get(),
                           popup->_copyTextRoot.Get()})
    EXPECT_NE(part, nullptr);
  ASSERT_NE(popup->_conditionText.Get(), nullptr);
  ASSERT_NE(popup->_countText.Get(), nullptr);
  ASSERT_NE(popup->_okButton.Get(), nullptr);
  ASSERT_NE(popup->_copyButton.Get(), nullptr);
  EXPECT_FALSE(popup->_pIsShowing()) << "hidden until a message comes";

  Controller::OnLogMessageReceived("asserted", "at a", LogType::Assert);
  Frames(1);
  EXPECT_TRUE(popup->_pIsShowing());
  EXPECT_TRUE(popup->_typeBadge_Assert->activeSelf());
  EXPECT_FALSE(popup->_typeBadge_Error->activeSelf());
  EXPECT_EQ(popup->_conditionText->text(), "asserted");
  EXPECT_EQ(popup->_countText->text(), "1");
  // The buttons are pressed here, where the test above calls the handlers directly, so this also
  // covers the wiring between the template's buttons and the view.
  popup->_copyButton->Press();
  EXPECT_TRUE(popup->_copyTextRoot->activeSelf());
  popup->_copyCloseButton->Press();
  EXPECT_FALSE(popup->_copyTextRoot->activeSelf());
  popup->_okButton->Press();
  EXPECT_FALSE(popup->_pIsShowing());
  EXPECT_EQ(Controller::FreeRecordCount(), Controller::LOG_MESSAGE_JOB_POOL_SIZE);
  engine::DestroyImmediate(popup->gameObject());
  EXPECT_EQ(Controller::_pPopup(), nullptr);
}

}  // namespace
