#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// When a scripted SDK result reaches its caller.
struct SdkDelivery {
  enum class EMode { IMMEDIATE, AFTER_FRAMES, NEVER };
  EMode mode = EMode::AFTER_FRAMES;
  uint32_t frames = 1;

  // Within the call itself.
  static SdkDelivery Immediate() { return {EMode::IMMEDIATE, 0}; }
  // In the frame loop, `frames` frames after the call (at least one).
  static SdkDelivery AfterFrames(uint32_t frames) { return {EMode::AFTER_FRAMES, frames < 1 ? 1 : frames}; }
  static SdkDelivery Never() { return {EMode::NEVER, 0}; }
};

// Results an SDK stand-in holds back until the frame they are due in. The
// owner ticks it from a frame hook, so results arrive on the main thread.
class SdkCallbackQueue {
 public:
  // Runs `deliver` now, queues it, or drops it, as `delivery` says.
  void Schedule(SdkDelivery delivery, std::function<void()> deliver);
  // Runs every queued result that is due by the current frame, in the order
  // they were scheduled. Results scheduled meanwhile wait for their own frame.
  void Tick();
  size_t PendingCount() const { return _pending.size(); }
  void Clear() { _pending.clear(); }

 private:
  struct Pending {
    uint64_t dueFrame;
    std::function<void()> deliver;
  };
  std::vector<Pending> _pending;
};

}  // namespace engine
