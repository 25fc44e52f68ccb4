/*
 * Carries each log message through two stages: it is copied into a pooled record and waits for the
 * hash of its stack trace, then it is shown, queued behind the open popup, merged into an earlier
 * record or dropped. OnLogMessageReceived feeds the first stage, UpdateGetHashCodeJob moves
 * records into the second, and OnPopupClosed pulls the next one to show. The stages share the
 * single State behind S(), where one slot holds the record being hashed and another the record on
 * screen. A record that leaves the pipeline goes back through Release, or through FreeAll on a
 * full reset.
 */
#include "debug/popup/DebugLogPopupController.h"

#include <cassert>
#include <deque>
#include <unordered_set>
#include <vector>

#include "debug/popup/StackTraceHash.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "foundation/pools/ObjectPool.h"

namespace VeltoEngine::DebugTools {

namespace {

struct LogMessageJob {
  std::string _condition;
  std::string _stackTrace;
  engine::LogType _logType = engine::LogType::Log;
  // Stays 0 until UpdateGetHashCodeJob stores the result; records are compared by it only after
  // that.
  int32_t _logHash = 0;
  int32_t _count = 0;
};

using EPopupResult = DebugLogPopupController::EPopupResult;

struct State {
  // Owns the records; the pool, the queues and the two current slots hold plain pointers into this
  // array, so it must not move or be resized.
  LogMessageJob records[DebugLogPopupController::LOG_MESSAGE_JOB_POOL_SIZE];
  ObjectPool<LogMessageJob*> pool;
  std::deque<LogMessageJob*> queueForHashCode;
  std::deque<LogMessageJob*> queueForPopup;
  LogMessageJob* currForHashCode = nullptr;
  std::unique_ptr<IHashJob> hashJob;
  LogMessageJob* currForPopup = nullptr;
  std::unordered_set<int32_t> silencedLogs;
  bool silenceAllLogs = false;
  DebugLogPopupController::IPopup* popup = nullptr;
  std::unique_ptr<IHashJobRunner> runner;
  engine::EventToken logSubscription;
  engine::StageHookToken frameHook;
  bool connected = false;

  // The factory uses made, which is declared after pool and so is initialised later. The pool
  // therefore starts at size 0 and is filled in the body, once made is 0.
  State()
      : pool(0, [this] { return &records[made++ % DebugLogPopupController::LOG_MESSAGE_JOB_POOL_SIZE]; },
             [](LogMessageJob*) {}) {
    pool.Size(DebugLogPopupController::LOG_MESSAGE_JOB_POOL_SIZE);
  }
  int made = 0;
};

// Destroyed at exit: the worker thread is joined then.
State& S() {
  static State state;
  return state;
}

// The controller's own order broken: said once per kind of breach, never
// thrown (the report comes back through the log into this controller).
void OrderError(const char* what) {
  assert(!"debug log popup order error");
  static std::unordered_set<std::string> said;
  // The text is inserted before the error is logged, so a nested breach with the same text finds
  // it already there and the logging cannot recurse.
  if (said.insert(what).second) engine::Log::Error(std::string(DebugLogPopupController::LOG_TAG) + what);
}

// Clears the texts before freeing. The caller must already have taken the record out of its queue
// or slot, because the next Allocate may hand it out again.
void Release(LogMessageJob* job) {
  job->_condition.clear();
  job->_stackTrace.clear();
  S().pool.Free(job);
}

IHashJobRunner& Runner() {
  State& s = S();
  if (!s.runner) s.runner = std::make_unique<WorkerHashJobRunner>();
  return *s.runner;
}

// Allows one hash at a time. On false the record has not been taken over, and the caller still has
// to release it.
bool StartHashJob(LogMessageJob* job) {
  State& s = S();
  if (s.currForHashCode != nullptr) {
    OrderError("Last get hash code job not ended");
    return false;
  }
  if (s.hashJob && !s.hashJob->IsCompleted()) {
    OrderError("Last get hash code job not completed");
    return false;
  }
  s.currForHashCode = job;
  // AsciiBytes builds a separate byte vector that is moved into the job, so the worker never reads
  // the record.
  s.hashJob = Runner().Schedule(AsciiBytes(job->_stackTrace));
  return true;
}

void OnPopupResult(EPopupResult result);
void OnPopupClosed();

// Takes over the record in every case: it either becomes currForPopup or is released here, so
// callers must not touch it afterwards.
void ShowPopup(LogMessageJob* job) {
  State& s = S();
  if (s.popup == nullptr) {
    Release(job);
    return;
  }
  if (s.currForPopup != nullptr) {
    OrderError("Last popup job not ended");
    Release(job);
    return;
  }
  if (s.popup->_pIsShowing()) {
    OrderError("Last popup is still showing");
    Release(job);
    return;
  }
  // Set before Show, because both callbacks return early when there is no current record.
  s.currForPopup = job;
  s.popup->Show(job->_condition, job->_stackTrace, job->_logType, job->_count, OnPopupResult, OnPopupClosed);
}

bool IsSilenced(const LogMessageJob* job) {
  return S().silenceAllLogs || S().silencedLogs.count(job->_logHash) > 0;
}

// Has to run before OnPopupClosed, which clears the record whose hash is needed here. Records
// already in the popup queue are left alone; OnPopupClosed drops the silenced ones when it reaches
// them.
void OnPopupResult(EPopupResult result) {
  State& s = S();
  if (s.currForPopup == nullptr) return;
  if (result == EPopupResult::DONT_SHOWING_ANY) {
    s.silenceAllLogs = true;
    // Records waiting for their hash go back now; the one being hashed
    // goes back when its hash ends.
    while (!s.queueForHashCode.empty()) {
      Release(s.queueForHashCode.front());
      s.queueForHashCode.pop_front();
    }
  } else if (result == EPopupResult::DONT_SHOWING_THIS) {
    s.silencedLogs.insert(s.currForPopup->_logHash);
  }
}

void OnPopupClosed() {
  State& s = S();
  if (s.currForPopup == nullptr) return;
  LogMessageJob* closed = s.currForPopup;
  // The slot is emptied first, since ShowPopup refuses a record while another one is current.
  s.currForPopup = nullptr;
  Release(closed);
  // Goes on until a record is on screen or the queue is empty, so silenced or refused records do
  // not stall those behind them. The view must already report that it is not showing, or ShowPopup
  // refuses each one.
  while (s.currForPopup == nullptr && !s.queueForPopup.empty()) {
    LogMessageJob* next = s.queueForPopup.front();
    s.queueForPopup.pop_front();
    if (IsSilenced(next)) Release(next);
    else ShowPopup(next);
  }
}

}  // namespace

void DebugLogPopupController::OnLogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                                   engine::LogType type) {
  if (type == engine::LogType::Log) return;
  State& s = S();
  if (s.silenceAllLogs) return;
  // The pool is the limit on messages in flight: with no free record, the message is dropped
  // without a trace.
  LogMessageJob* job = s.pool.Allocate();
  if (job == nullptr) return;
  job->_condition = condition;
  job->_stackTrace = stackTrace;
  job->_logType = type;
  job->_logHash = 0;
  job->_count = 1;
  // A hash in progress makes the message wait its turn; otherwise hashing starts at once, without
  // waiting for the next frame.
  if (s.currForHashCode != nullptr) s.queueForHashCode.push_back(job);
  else if (!StartHashJob(job)) Release(job);
}

// Takes at most one finished hash and starts at most one new one per call, so a burst of messages
// is spread over several frames. Finishing comes first, because it frees the slot that the start
// needs.
void DebugLogPopupController::UpdateGetHashCodeJob() {
  State& s = S();
  if (s.currForHashCode != nullptr && s.hashJob && s.hashJob->IsCompleted()) {
    LogMessageJob* job = s.currForHashCode;
    job->_logHash = s.hashJob->Complete();
    s.hashJob.reset();
    s.currForHashCode = nullptr;
    // Checked again here, since the user may have silenced this hash or everything while the
    // record was waiting.
    if (IsSilenced(job)) {
      Release(job);
    } else if (s.currForPopup != nullptr) {
      // Only the newest record is compared. With A on screen, arrivals A, B, A raise the shown
      // count to 2, queue B, then queue a separate A, because the last record is B by then.
      LogMessageJob* last = s.queueForPopup.empty() ? s.currForPopup : s.queueForPopup.back();
      if (last->_logHash != job->_logHash) {
        s.queueForPopup.push_back(job);
      } else {
        last->_count += job->_count;
        Release(job);
        // A queued record needs no update, as its count is passed to Show when its turn comes.
        if (last == s.currForPopup && s.popup != nullptr) s.popup->UpdateLogCount(last->_count);
      }
    } else {
      ShowPopup(job);
    }
  }
  if (s.currForHashCode == nullptr && !s.queueForHashCode.empty()) {
    LogMessageJob* next = s.queueForHashCode.front();
    s.queueForHashCode.pop_front();
    if (s.silenceAllLogs || !StartHashJob(next)) Release(next);
  }
}

DebugLogPopupController::IPopup* DebugLogPopupController::_pPopup() { return S().popup; }
void DebugLogPopupController::_pPopup(IPopup* popup) { S().popup = popup; }

void DebugLogPopupController::SetJobRunner(std::unique_ptr<IHashJobRunner> runner) {
  State& s = S();
  if (s.hashJob) s.hashJob->Complete();  // the old runner's job ends first
  s.runner = std::move(runner);
}

void DebugLogPopupController::InitPopup() {
  engine::GameObject* prefab = engine::Resources::LoadTemplate(POPUP_RESOURCE);
  if (prefab == nullptr) {
    engine::Log::Warning(std::string(LOG_TAG) + "no popup template \"" + POPUP_RESOURCE + "\"");
    return;
  }
  engine::GameObject* copy = engine::Instantiate(prefab);
  if (copy != nullptr) engine::DontDestroyOnLoad(copy);
}

void DebugLogPopupController::Connect() {
  State& s = S();
  // A second subscription would deliver each message twice and double the repeat counts.
  if (s.connected) return;
  s.connected = true;
  s.logSubscription = engine::Log::OnMessage().Add(OnLogMessageReceived);
  engine::Log::AddTraceReader();  // the popup shows and hashes the trace
  // An added hook, not one of the engine's module table: the popup is an
  // optional debug tool above the engine (--debug-tools connects it), and
  // its hook comes and goes with the connection.
  s.frameHook = engine::Runtime::Get().AddStageHook(engine::FrameStage::Update, "DebugLogPopupController",
                                                    UpdateGetHashCodeJob);
}

int DebugLogPopupController::FreeRecordCount() { return S().pool.FreeCount(); }
int DebugLogPopupController::HashQueueCount() { return static_cast<int>(S().queueForHashCode.size()); }
int DebugLogPopupController::PopupQueueCount() { return static_cast<int>(S().queueForPopup.size()); }
bool DebugLogPopupController::IsHashing() { return S().currForHashCode != nullptr; }
bool DebugLogPopupController::IsSilencedAll() { return S().silenceAllLogs; }

void DebugLogPopupController::Reset() {
  State& s = S();
  // The running hash is waited for before the slots and queues are forgotten.
  if (s.hashJob) s.hashJob->Complete();
  s.hashJob.reset();
  if (s.connected) {
    engine::Log::OnMessage().Remove(s.logSubscription);
    engine::Log::RemoveTraceReader();
    engine::Runtime::Get().RemoveStageHook(s.frameHook);
  }
  s.connected = false;
  s.currForHashCode = nullptr;
  s.currForPopup = nullptr;
  s.queueForHashCode.clear();
  s.queueForPopup.clear();
  s.silencedLogs.clear();
  s.silenceAllLogs = false;
  s.popup = nullptr;
  s.runner.reset();
  // Comes after the queues and slots are emptied, so none of them still points to a record the
  // pool can hand out again.
  s.pool.FreeAll();
}

ENGINE_STATIC_RESET("DebugLogPopupController", [] { DebugLogPopupController::Reset(); });

}  // namespace VeltoEngine::DebugTools
