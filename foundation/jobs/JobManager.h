#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"

// Runs a set of jobs in dependency order. A job starts only when every job it
// depends on has finished, and finishes only when its own work is done and
// every job it depends on has finished. The runner does nothing by itself:
// its owner calls Update once per frame.
//
// Jobs and the owner are held by pointer and owned by the caller; the runner
// owns the per-job records. A job or owner that is an engine object (a
// start-up job is a component, which a scene load may destroy) is also held
// by handle: a destroyed job is dropped from the runner as if unregistered,
// and while the owner is destroyed no job starts. Callbacks (the events, and the jobs' own Start
// and Update) may register, enable, unregister jobs and change dependencies
// in the middle of a pass.
class JobManager {
 public:
  enum class EJobState : int {
    NULL_ = 0,  // registered, not enabled; NULL itself is a reserved macro name
    WAITING_TO_START = 1,
    RUNNING = 2,
    WAITING_TO_FINISH = 3,  // its own work is done, a dependency has not finished
    FINISHED = 4,           // never left again
  };
  // The state names as written in messages: "NULL", "WAITING_TO_START", ...
  static const char* EJobStateName(EJobState state);

  class IJob {
   public:
    virtual ~IJob() = default;
    virtual std::string _pName() const = 0;
    // Tries to start the job; false leaves it waiting, and the start is
    // tried again on the next pass.
    virtual bool Start() = 0;
    // Advances the running job once.
    virtual void Update() = 0;
    // The job's own work is done.
    virtual bool _pIsFinished() const = 0;
  };

  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual std::string _pName() const = 0;
    // While false no job starts; running jobs still advance and finish.
    virtual bool _pCanStartJobs() const = 0;
  };

  // One record per registered job.
  struct JobData {
    EJobState _state = EJobState::NULL_;
    // The records of the jobs this job waits for, each at most once.
    std::vector<JobData*> _dependencies;
    IJob* _job = nullptr;
    // Set when the job is an engine object.
    engine::ObjectHandle _jobObject;

    bool _pIsJobGone() const { return _jobObject.IsSet() && !_jobObject.IsAlive(); }

    bool _pHasUnfinishedDependencies() const;
  };

  // `owner` may be empty.
  explicit JobManager(IOwner* owner);
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;

  void RegisterJob(IJob* job, bool enable);
  void EnableJob(IJob* job);
  void AddDependency(IJob* job, IJob* dep);
  void RemoveDependency(IJob* job, IJob* dep);
  void UnregisterJob(IJob* job);

  // One pass over the jobs; the owner calls it once per frame.
  void Update();
  // The same pass, under the name the start-up queue uses.
  void UpdateJobs() { Update(); }

  bool _pHasAllJobsFinished() const { return _numUnfinishedJobs == 0; }

  engine::Event<IJob*>& _pOnJobStarting() { return _onJobStarting; }
  engine::Event<IJob*>& _pOnJobStarted() { return _onJobStarted; }
  engine::Event<IJob*>& _pOnJobFinished() { return _onJobFinished; }
  engine::Event<>& _pOnAllJobsFinished() { return _onAllJobsFinished; }

  // The state of a registered job; NULL_ for one that is not registered.
  EJobState GetJobState(IJob* job) const;
  bool IsRegistered(IJob* job) const;
  // Registered jobs in registration order.
  const std::vector<IJob*>& Jobs() const { return _jobs; }

  // "[JobManager:" + owner name (or "[no owner]") + "] ".
  std::string LogTag() const;

 private:
  using RecordPtr = std::shared_ptr<JobData>;

  void StepJob(const RecordPtr& record);
  bool IsCurrent(const RecordPtr& record) const;
  void DropGoneJobs();
  bool IsOwnerGone() const { return _ownerObject.IsSet() && !_ownerObject.IsAlive(); }
  void ReportStalls();

  IOwner* _owner;
  engine::ObjectHandle _ownerObject;
  std::vector<IJob*> _jobs;
  std::unordered_map<IJob*, RecordPtr> _jobDataDict;
  engine::Event<IJob*> _onJobStarting;
  engine::Event<IJob*> _onJobStarted;
  engine::Event<IJob*> _onJobFinished;
  engine::Event<> _onAllJobsFinished;
  int _numUnfinishedJobs = 0;

  // The index the current pass stands at, kept right when jobs before it are
  // unregistered during the pass; -1 outside a pass.
  std::ptrdiff_t _passIndex = -1;
  // Stalls already reported, so that each is logged once.
  std::set<std::string> _reportedStalls;
};
