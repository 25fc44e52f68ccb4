#pragma once

#include <functional>
#include <vector>

namespace VeltoEngine {

// Counts the outstanding asynchronous operations of one owner. The begin
// callback runs when the first operation of a batch starts; when the last one
// ends, the one-shot end callbacks handed in with the batch run (in the order
// given), then the owner's persistent end callback.
class JobCounter {
 public:
  using Callback = std::function<void()>;

  JobCounter(Callback onBegin, Callback onEnd);
  explicit JobCounter(Callback onEnd);

  // One operation starts; `onEnd` joins the current batch's one-shot list.
  void BeginJob(Callback onEnd = {});
  // One operation ends; ignored when nothing is outstanding.
  void EndJob();

  bool _pHasJobs() const { return _count > 0; }
  int Count() const { return _count; }

 private:
  int _count = 0;
  Callback _onBegin;
  Callback _onEnd;
  std::vector<Callback> _onNextEnd;
};

}  // namespace VeltoEngine
