/*
 * Queues start-up objects and steps the runner that executes their jobs. addToQueue registers a
 * job with its dependencies, Start opens the queue and adds the facade's children, and Update
 * first forgets destroyed objects and then runs the jobs; when the runner reports all finished,
 * the one-shot event is raised. _objects keeps the queue order, while _knownJobs maps the jobs
 * given to the runner, dependencies included, to references that tell whether their objects still
 * live.
 */
#include "shell/startup/InitialisationFacade.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "shell/startup/NumberPrefixOrder.h"

ENGINE_REGISTER_TYPE(InitialisationFacade) {
  t.Field("_orderByNumberPrefix", &InitialisationFacade::_orderByNumberPrefix);
  t.Field("_writeTraces", &InitialisationFacade::_writeTraces);
}

namespace {

// One switch shared by all facades: _writeTraces on one of them turns it on for the rest, and only
// ResetForTests puts it back.
bool& TracesOn() {
  static bool on = InitialisationFacade::DO_DEBUG;
  return on;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string NameOf(const InitialisationObject* obj) {
  return obj && obj->gameObject() ? obj->gameObject()->GetName() : std::string();
}

}  // namespace

ENGINE_STATIC_RESET("InitialisationFacade", [] { InitialisationFacade::ResetForTests(); });

void InitialisationFacade::ResetForTests() { TracesOn() = DO_DEBUG; }

void InitialisationFacade::Log(const std::string& message, const engine::Object* /*context*/) {
  if (!TracesOn()) return;
  engine::Log::Info(std::string(LOG_TAG) + "[" + Seconds(engine::Time::realtimeSinceStartup()) + " s] " + message);
}

void InitialisationFacade::OnInitialise() {
  VeltoMonoSingleton::OnInitialise();
  // The facade passes itself as the owner, whose _pCanStartJobs stays false until Start opens the
  // queue.
  _jobManager = std::make_unique<JobManager>(this);
  _jobManager->_pOnJobStarting().Add(
      [](JobManager::IJob* job) { Log("Starting job '" + job->_pName() + "'", nullptr); });
  _jobManager->_pOnJobStarted().Add(
      [](JobManager::IJob* job) { Log("Job '" + job->_pName() + "' started", nullptr); });
  _jobManager->_pOnJobFinished().Add(
      [](JobManager::IJob* job) { Log("Job '" + job->_pName() + "' finished", nullptr); });
  _jobManager->_pOnAllJobsFinished().Add([this] { OnAllJobsFinished(); });
  _objects.clear();
}

void InitialisationFacade::OnSingletonAwake() {
  // Scene data is in place by now; a facade that asks for traces turns them on.
  if (_writeTraces) TracesOn() = true;
}

bool InitialisationFacade::_pHasFinished() const {
  return !_jobManager || _jobManager->_pHasAllJobsFinished();
}

void InitialisationFacade::Track(InitialisationObject* obj) { _knownJobs[&obj->AsJob()] = obj; }

void InitialisationFacade::addToQueue(InitialisationObject* obj) {
  if (!engine::IsPresent(obj)) return;
  const engine::Ref<InitialisationObject> ref(obj);
  // A repeated add leaves the list as it is but still goes on to the runner below, which is how
  // Start passes on links added since the first call.
  if (std::find(_objects.begin(), _objects.end(), ref) == _objects.end()) {
    _objects.push_back(ref);
    // Sorting comes before the dependency loop because it can add a link to this object, which
    // that loop then hands to the runner.
    if (_orderByNumberPrefix) ReorderByNumberPrefix();
  }
  if (!_jobManager) return;

  Log("Added new init job [" + NameOf(obj) + "]", nullptr);
  Track(obj);
  _jobManager->RegisterJob(&obj->AsJob(), false);
  for (const engine::Ref<InitialisationObject>& depRef : obj->_initDepends) {
    InitialisationObject* dep = depRef.Get();
    if (!engine::IsPresent(dep)) continue;
    Track(dep);
    _jobManager->AddDependency(&obj->AsJob(), &dep->AsJob());
  }
  // Enabled last, once its dependencies are registered, so that the job cannot start ahead of
  // them.
  _jobManager->EnableJob(&obj->AsJob());
}

void InitialisationFacade::removeFromQueue(InitialisationObject* obj) {
  // Only null is turned away here, without the IsPresent test of addToQueue, so an object on its
  // way out can still be removed.
  if (!obj) return;
  JobManager::IJob* job = &obj->AsJob();
  if (_jobManager) _jobManager->UnregisterJob(job);
  _knownJobs.erase(job);
  const engine::Ref<InitialisationObject> ref(obj);
  _objects.erase(std::remove(_objects.begin(), _objects.end(), ref), _objects.end());
}

void InitialisationFacade::ReorderByNumberPrefix() {
  // The sort is stable, so objects that compare equal keep their present order.
  std::stable_sort(_objects.begin(), _objects.end(),
                   [](const engine::Ref<InitialisationObject>& a, const engine::Ref<InitialisationObject>& b) {
                     return CompareByNumberPrefix(NameOf(a.Get()), NameOf(b.Get())) < 0;
                   });
  // From the object after the first numbered one on, each waits for the one
  // before it. Links are only ever added.
  bool pastFirstNumbered = false;
  for (size_t i = 0; i < _objects.size(); ++i) {
    InitialisationObject* obj = _objects[i].Get();
    if (!pastFirstNumbered) {
      // For sorted objects P, Q, R and S with Q the first numbered one, P and Q get no link, R
      // waits for Q and S for R, whether those two are numbered or not. The first pass always ends
      // in this branch, so i - 1 below is never negative.
      pastFirstNumbered = IsNumberPrefixed(NameOf(obj));
      continue;
    }
    if (!obj) continue;
    const engine::Ref<InitialisationObject>& before = _objects[i - 1];
    auto& deps = obj->_initDepends;
    if (std::find(deps.begin(), deps.end(), before) == deps.end()) deps.push_back(before);
  }
}

void InitialisationFacade::Start() {
  _queueStartTime = engine::Time::realtimeSinceStartup();
  _isQueueOpen = true;
  Log("Checking for un-assigned children.", nullptr);
  // Queues children whose creation hook has not run (inactive ones) and
  // brings dependencies added since a child was queued into the runner.
  engine::Transform* self = gameObject()->transform();
  const std::vector<engine::Transform*> children = self->children();
  for (engine::Transform* child : children) {
    if (!engine::IsPresent(child)) continue;
    if (auto* obj = child->gameObject()->GetComponent<InitialisationObject>()) addToQueue(obj);
  }
}

void InitialisationFacade::ForgetDestroyedJobs() {
  std::vector<JobManager::IJob*> gone;
  // This loop only collects; erasing from the map while ranging over it would invalidate the
  // iterator in use.
  for (const auto& [job, ref] : _knownJobs)
    if (!engine::IsPresent(ref.Get())) gone.push_back(job);
  for (JobManager::IJob* job : gone) {
    _jobManager->UnregisterJob(job);
    _knownJobs.erase(job);
  }
  _objects.erase(std::remove_if(_objects.begin(), _objects.end(),
                                [](const engine::Ref<InitialisationObject>& r) { return !engine::IsPresent(r.Get()); }),
                 _objects.end());
}

void InitialisationFacade::Update() {
  if (!_jobManager) return;
  ForgetDestroyedJobs();
  _jobManager->UpdateJobs();
}

std::vector<std::string> InitialisationFacade::UnfinishedJobNames() const {
  std::vector<std::string> names;
  if (!_jobManager) return names;
  for (JobManager::IJob* job : _jobManager->Jobs())
    if (_jobManager->GetJobState(job) != JobManager::EJobState::FINISHED) names.push_back(job->_pName());
  return names;
}

void InitialisationFacade::OnAllJobsFinished() {
  // This can run more than once, as jobs added later bring the count back up. The time is still
  // measured from Start: a queue opened at 2.5 s and finished at 4.0 s logs 1.500.
  Log("All jobs finished. Time taken: [" + Seconds(engine::Time::realtimeSinceStartup() - _queueStartTime) +
          "] secs.",
      nullptr);
  _onFinished.RaiseOnce();
}
