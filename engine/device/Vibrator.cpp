/*
 * Holds the one shared vibrator, creating a RecordingVibrator when none is installed.
 */
#include "engine/device/Vibrator.h"

#include "engine/core/StaticReset.h"

namespace engine {

namespace {
std::shared_ptr<IVibrator>& Slot() {
  static std::shared_ptr<IVibrator> vibrator;
  return vibrator;
}
}  // namespace

IVibrator& Vibrator::Get() {
  if (!Slot()) Slot() = std::make_shared<RecordingVibrator>();
  return *Slot();
}

std::shared_ptr<IVibrator> Vibrator::Shared() {
  // Called for its side effect of filling the slot, so the returned pointer is not null.
  Get();
  return Slot();
}

void Vibrator::Set(std::shared_ptr<IVibrator> vibrator) { Slot() = std::move(vibrator); }
void Vibrator::Reset() { Slot().reset(); }

ENGINE_STATIC_RESET("engine.Vibrator", [] { Vibrator::Reset(); });

}  // namespace engine
