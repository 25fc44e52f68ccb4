/*
 * Holds callbacks with an absolute due frame and runs them from Tick; immediate ones run inside
 * Schedule and never enter the queue.
 */
#include "engine/sdk/SdkCallbackQueue.h"

#include "engine/core/Time.h"

namespace engine {

void SdkCallbackQueue::Schedule(SdkDelivery delivery, std::function<void()> deliver) {
  switch (delivery.mode) {
    case SdkDelivery::EMode::IMMEDIATE:
      if (deliver) deliver();
      return;
    case SdkDelivery::EMode::NEVER:
      return;
    case SdkDelivery::EMode::AFTER_FRAMES:
      break;
  }
  // Zero is raised to one, so a result scheduled in frame 10 is due in frame 11 at the earliest.
  const uint64_t frames = delivery.frames < 1 ? 1 : delivery.frames;
  _pending.push_back({Time::frameCount() + frames, std::move(deliver)});
}

void SdkCallbackQueue::Tick() {
  const uint64_t now = Time::frameCount();
  std::vector<std::function<void()>> due;
  std::vector<Pending> waiting;
  for (Pending& p : _pending) {
    if (p.dueFrame <= now)
      due.push_back(std::move(p.deliver));
    else
      waiting.push_back(std::move(p));
  }
  // Must precede the calls below, since a callback may append to _pending.
  _pending = std::move(waiting);
  // A result may schedule further results; those land in _pending for later.
  for (auto& deliver : due)
    if (deliver) deliver();
}

}  // namespace engine
