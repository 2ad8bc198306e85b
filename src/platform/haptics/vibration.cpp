// The vibration switch and the engine's motor. The switch outlives scene loads, as the
// phone's own plug-in does, and starts allowed with each engine.
#include "platform/haptics/vibration.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace egg {

VibrationSystem::VibrationSystem() : backend_(Engine::Current().desc().vibration) {
  // With no motor in the engine's description the null one takes its place, so backend() can
  // dereference the pointer without a check.
  if (!backend_) backend_ = std::make_shared<NullVibrationBackend>();
}

void RecordingVibrationBackend::Vibrate(int milliseconds) {
  Pulse pulse;
  pulse.milliseconds = milliseconds;
  if (Engine::Exists()) {
    pulse.time = Engine::Current().time().time;
    pulse.realtime = Engine::Current().time().realtimeSinceStartup;
  }
  ++counts_[milliseconds];
  ++totalPulses_;
  // Dropping the oldest before adding keeps the deque at 4096 or fewer, while the counts above
  // keep growing: after 4097 pulses, Durations() gives 4096 entries and totalPulses() 4097.
  if (pulses_.size() >= kKeptPulses) pulses_.pop_front();
  pulses_.push_back(pulse);
}

std::vector<int> RecordingVibrationBackend::Durations() const {
  std::vector<int> out;
  out.reserve(pulses_.size());
  for (const Pulse& pulse : pulses_) out.push_back(pulse.milliseconds);
  return out;
}

int RecordingVibrationBackend::Count(int milliseconds) const {
  // Looks up with find because operator[] would insert an entry and can't be used in a const
  // method.
  const auto found = counts_.find(milliseconds);
  return found == counts_.end() ? 0 : found->second;
}

void Vibration::Vibrate(int milliseconds) {
  VibrationSystem& system = Engine::Current().System<VibrationSystem>();
  // The switch is tested before the duration, so Vibrate(0) while disabled returns without a
  // warning.
  if (!system.allowed) return;
  if (milliseconds <= 0) {
    Debug::LogWarning("Vibration::Vibrate: a pulse must last more than 0 ms (got " +
                      std::to_string(milliseconds) + "); nothing vibrates");
    return;
  }
  system.backend().Vibrate(milliseconds);
}

void Vibration::Enable() {
  VibrationSystem& system = Engine::Current().System<VibrationSystem>();
  system.allowed = true;
  system.backend().Vibrate(kEnablePulseMilliseconds);
}

// Only flips the flag; the motor isn't told, so a pulse already handed to it is not cancelled
// here.
void Vibration::Disable() { Engine::Current().System<VibrationSystem>().allowed = false; }

bool Vibration::IsEnabled() { return Engine::Current().System<VibrationSystem>().allowed; }

// Pulses sent through this reference bypass the switch and the duration check.
VibrationBackend& Vibration::backend() { return Engine::Current().System<VibrationSystem>().backend(); }

}  // namespace egg
