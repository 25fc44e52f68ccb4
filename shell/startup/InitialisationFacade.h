#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "foundation/jobs/JobManager.h"
#include "foundation/singletons/VeltoMonoSingleton.h"
#include "shell/startup/InitialisationObject.h"

// The start-up job queue. Start-up job objects queue themselves here at
// their creation; the queue opens at the facade's first frame, and from then
// on the facade steps its job runner once per frame, so each job starts when
// the jobs it waits for have finished. Each time the count of unfinished jobs
// falls to zero the one-shot finished event fires; the facade lives across
// scene loads, so the jobs of later scenes run through it too.
//
// The queue has no time-out of its own: a job that never finishes holds the
// finished event back (a job that needs a time limit keeps one inside), and
// the runner reports rings and dependencies that never join the queue.
class InitialisationFacade final : public VeltoMonoSingleton<InitialisationFacade>, public JobManager::IOwner {
  ENGINE_TYPE(InitialisationFacade, VeltoMonoSingleton<InitialisationFacade>)

 public:
  static constexpr const char* LOG_TAG = "[InitialisationFacade] ";
  // Switches the queue's trace messages on for every facade.
  static constexpr bool DO_DEBUG = false;

  // One-shot: called when the queued jobs have all finished; the
  // subscribers are dropped after the call.
  engine::Event<>& _pOnFinished() { return _onFinished; }
  // No runner, or no unfinished job.
  bool _pHasFinished() const;

  void addToQueue(InitialisationObject* obj);
  void removeFromQueue(InitialisationObject* obj);

  // The trace hook; writes at information level, with the real time, only
  // when traces are on (DO_DEBUG, or a facade's _writeTraces).
  static void Log(const std::string& message, const engine::Object* context);

  // As the runner's owner.
  std::string _pName() const override { return "InitialisationFacade"; }
  bool _pCanStartJobs() const override { return _isQueueOpen; }

  // The names of the queued jobs that have not finished, in queue order.
  std::vector<std::string> UnfinishedJobNames() const;
  const JobManager* _pJobManager() const { return _jobManager.get(); }
  double _pQueueStartTime() const { return _queueStartTime; }

  // Set in the scene.
  bool _orderByNumberPrefix = false;
  bool _writeTraces = DO_DEBUG;

  static void ResetForTests();

 protected:
  void OnInitialise() override;
  void OnSingletonAwake() override;
  void Start() override;
  void Update() override;

 private:
  void ReorderByNumberPrefix();
  void Track(InitialisationObject* obj);
  void ForgetDestroyedJobs();
  void OnAllJobsFinished();

  std::unique_ptr<JobManager> _jobManager;
  std::vector<engine::Ref<InitialisationObject>> _objects;
  // Every job object handed to the runner (queued, or only as a
  // dependency), so that one destroyed before it ever woke is taken out of
  // the runner before the runner touches it again.
  std::unordered_map<JobManager::IJob*, engine::Ref<InitialisationObject>> _knownJobs;
  engine::Event<> _onFinished;
  bool _isQueueOpen = false;
  double _queueStartTime = 0.0;
};
