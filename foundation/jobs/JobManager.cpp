/*
 * Takes registered jobs through start, update and finish, one step per Update call, in
 * registration order and held back by their dependencies. RegisterJob puts a job in the ordered
 * _jobs and its record in _jobDataDict; EnableJob lets it run; Update then hands each unfinished
 * record to StepJob, which calls the job and raises the events. Those callbacks may unregister or
 * destroy jobs, so StepJob works on a shared record and asks IsCurrent before it goes on. While
 * unfinished jobs remain, ReportStalls logs waits that cannot end by themselves.
 */
#include "foundation/jobs/JobManager.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"

const char* JobManager::EJobStateName(EJobState state) {
  switch (state) {
    case EJobState::NULL_: return "NULL";
    case EJobState::WAITING_TO_START: return "WAITING_TO_START";
    case EJobState::RUNNING: return "RUNNING";
    case EJobState::WAITING_TO_FINISH: return "WAITING_TO_FINISH";
    case EJobState::FINISHED: return "FINISHED";
  }
  return "UNKNOWN";
}

// Looks at direct dependencies only. One that was never enabled counts as unfinished, so it holds
// the job back until it is enabled and finishes, or is removed.
bool JobManager::JobData::_pHasUnfinishedDependencies() const {
  return std::any_of(_dependencies.begin(), _dependencies.end(),
                     [](const JobData* d) { return d->_state != EJobState::FINISHED; });
}

namespace {
// The engine object behind a job or owner, when it is one.
template <typename T>
engine::ObjectHandle EngineObjectOf(T* pointer) {
  return engine::ObjectHandle::Of(dynamic_cast<const engine::Object*>(pointer));
}
}  // namespace

JobManager::JobManager(IOwner* owner) : _owner(owner), _ownerObject(EngineObjectOf(owner)) {}

std::string JobManager::LogTag() const {
  // Whether the owner is gone is asked first, because _pName is a call on the owner itself.
  if (_owner && IsOwnerGone()) return "[JobManager:[destroyed owner]] ";
  return "[JobManager:" + (_owner ? _owner->_pName() : std::string("[no owner]")) + "] ";
}

void JobManager::RegisterJob(IJob* job, bool enable) {
  if (!job) return;
  if (!_jobDataDict.count(job)) {
    auto record = std::make_shared<JobData>();
    record->_job = job;
    record->_jobObject = EngineObjectOf(job);
    _jobs.push_back(job);
    _jobDataDict.emplace(job, std::move(record));
  }
  if (enable) EnableJob(job);
}

void JobManager::EnableJob(IJob* job) {
  auto it = _jobDataDict.find(job);
  // Only a job still in NULL_ is enabled, so a repeated call neither restarts a job nor counts it
  // twice.
  if (it == _jobDataDict.end() || it->second->_state != EJobState::NULL_) return;
  it->second->_state = EJobState::WAITING_TO_START;
  ++_numUnfinishedJobs;
}

void JobManager::AddDependency(IJob* job, IJob* dep) {
  if (!job || !dep) return;
  auto jobIt = _jobDataDict.find(job);
  if (jobIt == _jobDataDict.end()) return;
  if (!_jobDataDict.count(dep)) RegisterJob(dep, false);
  JobData* jobRecord = jobIt->second.get();
  JobData* depRecord = _jobDataDict.at(dep).get();
  auto& deps = jobRecord->_dependencies;
  if (std::find(deps.begin(), deps.end(), depRecord) == deps.end()) deps.push_back(depRecord);
  _reportedStalls.clear();  // a new shape of the graph may stall anew
}

void JobManager::RemoveDependency(IJob* job, IJob* dep) {
  auto jobIt = _jobDataDict.find(job);
  auto depIt = _jobDataDict.find(dep);
  if (!job || !dep || jobIt == _jobDataDict.end() || depIt == _jobDataDict.end()) return;
  auto& deps = jobIt->second->_dependencies;
  deps.erase(std::remove(deps.begin(), deps.end(), depIt->second.get()), deps.end());
}

// Uses the job pointer only as a key and never calls through it, which lets DropGoneJobs pass in a
// destroyed job. The record must leave the other jobs' dependency lists before it is erased, since
// they hold raw pointers to it; jobs that waited for it no longer do.
void JobManager::UnregisterJob(IJob* job) {
  if (!job) return;
  auto it = _jobDataDict.find(job);
  if (it != _jobDataDict.end()) {
    JobData* record = it->second.get();
    for (auto& [other, otherRecord] : _jobDataDict) {
      auto& deps = otherRecord->_dependencies;
      deps.erase(std::remove(deps.begin(), deps.end(), record), deps.end());
    }
  }
  auto pos = std::find(_jobs.begin(), _jobs.end(), job);
  if (pos != _jobs.end()) {
    // With jobs A, B, C and the pass at B (_passIndex 1), removing A or B lowers the index to 0,
    // and the loop's increment then lands on C at its new place 1. Removing C leaves the index
    // alone.
    const std::ptrdiff_t index = pos - _jobs.begin();
    _jobs.erase(pos);
    // Keep the running pass on the job that followed the removed one.
    if (_passIndex >= 0 && index <= _passIndex) --_passIndex;
  }
  // The record itself lives on while a pass still steps it.
  if (it != _jobDataDict.end()) _jobDataDict.erase(it);
}

// NULL_ stands both for an unknown job and for one registered but not enabled; IsRegistered tells
// them apart.
JobManager::EJobState JobManager::GetJobState(IJob* job) const {
  auto it = _jobDataDict.find(job);
  return it == _jobDataDict.end() ? EJobState::NULL_ : it->second->_state;
}

bool JobManager::IsRegistered(IJob* job) const { return _jobDataDict.count(job) != 0; }

// Compares records, not just keys: a job unregistered and registered again in a callback has a new
// record, and the step begun with the old one must stop.
bool JobManager::IsCurrent(const RecordPtr& record) const {
  if (record->_pIsJobGone()) return false;
  auto it = _jobDataDict.find(record->_job);
  return it != _jobDataDict.end() && it->second == record;
}

void JobManager::DropGoneJobs() {
  // Collected first, because UnregisterJob erases from the map being walked.
  std::vector<IJob*> gone;
  for (const auto& [job, record] : _jobDataDict)
    if (record->_pIsJobGone()) gone.push_back(job);
  for (IJob* job : gone) {
    engine::Log::Warning(LogTag() + "a registered job was destroyed; it is dropped");
    UnregisterJob(job);
  }
}

void JobManager::Update() {
  if (_passIndex >= 0) {
    engine::Log::Error(LogTag() + "Update: called from inside a pass; ignored");
    return;
  }
  DropGoneJobs();
  // Includes jobs enabled since the last pass, so a job that starts and finishes within this one
  // pass still takes the count from 1 to 0 and raises the event below.
  const int previousCount = _numUnfinishedJobs;
  // The length is read again at every step, so a job registered during the
  // pass is visited in the same pass.
  for (_passIndex = 0; _passIndex < static_cast<std::ptrdiff_t>(_jobs.size()); ++_passIndex) {
    auto it = _jobDataDict.find(_jobs[static_cast<size_t>(_passIndex)]);
    if (it == _jobDataDict.end()) continue;
    RecordPtr record = it->second;  // keeps the record alive if a callback unregisters it
    if (record->_pIsJobGone()) continue;  // destroyed during this pass; dropped below
    if (record->_state != EJobState::FINISHED) StepJob(record);
  }
  _passIndex = -1;
  DropGoneJobs();

  // Every registered job that has not finished counts, never-enabled ones too.
  int count = 0;
  for (const auto& [job, record] : _jobDataDict)
    if (record->_state != EJobState::FINISHED) ++count;
  _numUnfinishedJobs = count;

  if (previousCount != 0 && count == 0) _onAllJobsFinished.Raise();
  // Reads the member again instead of `count`, since a handler of the event above may have enabled
  // further jobs.
  if (_numUnfinishedJobs > 0) ReportStalls();
}

void JobManager::StepJob(const RecordPtr& record) {
  IJob* job = record->_job;
  // A missing owner permits starts, a destroyed one forbids them. Jobs already running are updated
  // either way.
  const bool canStart = !_owner || (!IsOwnerGone() && _owner->_pCanStartJobs());
  if (canStart && record->_state == EJobState::WAITING_TO_START && !record->_pHasUnfinishedDependencies()) {
    _onJobStarting.Raise(job);
    if (!IsCurrent(record) || record->_state != EJobState::WAITING_TO_START) return;
    // A job whose Start returns false stays in WAITING_TO_START, so a later pass raises the
    // starting event and tries again. One that starts goes on to its first Update in this same
    // call.
    const bool started = job->Start();
    if (!IsCurrent(record)) return;
    if (started) {
      record->_state = EJobState::RUNNING;
      _onJobStarted.Raise(job);
      if (!IsCurrent(record)) return;
    }
  }

  if (record->_state == EJobState::RUNNING) {
    job->Update();
    if (!IsCurrent(record) || !job->_pIsFinished()) return;
  } else if (record->_state != EJobState::WAITING_TO_FINISH) {
    return;
  }

  // Checked again because a dependency may have been added after the start. The job then rests in
  // WAITING_TO_FINISH, where later passes repeat this check without calling its Update.
  if (!record->_pHasUnfinishedDependencies()) {
    record->_state = EJobState::FINISHED;
    _onJobFinished.Raise(job);
  } else {
    record->_state = EJobState::WAITING_TO_FINISH;
  }
}

// A job that waits on a ring of dependencies, or on a job that was never
// enabled, would wait forever without a word; say so once per stall.
void JobManager::ReportStalls() {
  DropGoneJobs();  // an event handler may have destroyed one since the pass
  std::unordered_map<const JobData*, size_t> order;
  for (size_t i = 0; i < _jobs.size(); ++i) {
    auto it = _jobDataDict.find(_jobs[i]);
    if (it != _jobDataDict.end()) order.emplace(it->second.get(), i);
  }
  // Calls into the job, so destroyed jobs must have been dropped before this is used.
  auto nameOf = [](const JobData* r) { return "'" + r->_job->_pName() + "'"; };
  auto report = [this](const std::string& message) {
    if (_reportedStalls.insert(message).second) engine::Log::Error(LogTag() + "Update: " + message);
  };

  for (IJob* job : _jobs) {
    const JobData* record = _jobDataDict.at(job).get();
    if (record->_state != EJobState::WAITING_TO_START && record->_state != EJobState::WAITING_TO_FINISH) continue;
    for (const JobData* dep : record->_dependencies)
      if (dep->_state == EJobState::NULL_)
        report("Job " + nameOf(record) + " waits for job " + nameOf(dep) + ", which is registered but not enabled");
  }

  // Rings among unfinished jobs: depth-first search over unfinished dependencies.
  enum class Mark { NEW, ON_PATH, DONE };
  std::unordered_map<const JobData*, Mark> marks;
  std::vector<const JobData*> path;
  auto visit = [&](auto&& self, const JobData* node) -> void {
    marks[node] = Mark::ON_PATH;
    path.push_back(node);
    for (const JobData* dep : node->_dependencies) {
      if (dep->_state == EJobState::FINISHED) continue;
      const Mark m = marks.count(dep) ? marks[dep] : Mark::NEW;
      if (m == Mark::NEW) {
        self(self, dep);
      } else if (m == Mark::ON_PATH) {
        // The ring is the part of the path from `dep` onwards; jobs before it only lead there.
        // With the path X, A, B and B depending on A, the ring is A, B and the text reads 'A' ->
        // 'B' -> 'A'.
        auto start = std::find(path.begin(), path.end(), dep);
        std::vector<const JobData*> ring(start, path.end());
        // Name the ring from its earliest registered job, so that it reads
        // the same whichever job the search began at.
        auto first = std::min_element(ring.begin(), ring.end(),
                                      [&](const JobData* a, const JobData* b) { return order[a] < order[b]; });
        std::rotate(ring.begin(), first, ring.end());
        std::string text;
        for (const JobData* r : ring) text += nameOf(r) + " -> ";
        text += nameOf(ring.front());
        report("Jobs wait for each other in a ring and can never finish: " + text);
      }
    }
    path.pop_back();
    // A DONE job is not entered again, so the search ends even where many jobs share dependencies.
    marks[node] = Mark::DONE;
  };
  for (IJob* job : _jobs) {
    const JobData* record = _jobDataDict.at(job).get();
    if (record->_state == EJobState::FINISHED || marks.count(record)) continue;
    visit(visit, record);
  }
}
