#include "foundation/jobs/JobCounter.h"

#include <climits>
#include <utility>

#include "engine/core/Log.h"

namespace VeltoEngine {

JobCounter::JobCounter(Callback onBegin, Callback onEnd) : _onBegin(std::move(onBegin)), _onEnd(std::move(onEnd)) {}

JobCounter::JobCounter(Callback onEnd) : _onEnd(std::move(onEnd)) {}

void JobCounter::BeginJob(Callback onEnd) {
  if (_count == INT_MAX) {
    engine::Log::Error("[JobCounter] BeginJob: too many outstanding jobs");
    return;
  }
  if (_count == 0) {
    _onNextEnd.clear();
    // Called while the count is still 0, so _pHasJobs reads false inside.
    if (_onBegin) {
      Callback onBegin = _onBegin;  // a copy: the callback may replace itself
      onBegin();
    }
  }
  if (onEnd) _onNextEnd.push_back(std::move(onEnd));
  ++_count;
}

void JobCounter::EndJob() {
  if (_count <= 0) return;
  --_count;
  if (_count > 0) return;
  // Taken and cleared first: a one-shot callback that begins a new operation
  // starts a new batch, and its own end callback waits for that batch.
  std::vector<Callback> taken = std::exchange(_onNextEnd, {});
  for (Callback& callback : taken) callback();
  if (_onEnd) {
    Callback onEnd = _onEnd;
    onEnd();
  }
}

}  // namespace VeltoEngine
