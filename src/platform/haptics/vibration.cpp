// The vibration switch and the installed motor. Both are process-wide on purpose: the
// switch outlives scene loads and engines alike, as the phone's own plug-in does.
#include "platform/haptics/vibration.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace egg {
namespace {

// Gates pulses behind one process-wide switch and passes the allowed ones to the motor installed
// at that moment. Both sit in a single state object, which starts out allowed with a null motor,
// so callers can vibrate before anything is installed. A recording motor keeps the pulses it
// receives, stamped with the engine's clocks, for later queries.
struct VibrationState {
  bool allowed = true;
  std::unique_ptr<VibrationBackend> backend = std::make_unique<NullVibrationBackend>();
};

VibrationState& State() {
  static VibrationState state;
  return state;
}

}  // namespace

void RecordingVibrationBackend::Vibrate(int milliseconds) {
  Pulse pulse;
  pulse.milliseconds = milliseconds;
  if (Engine::Exists()) {
    pulse.time = Engine::Current().time().time;
    pulse.realtime = Engine::Current().time().realtimeSinceStartup;
  }
  pulses_.push_back(pulse);
}

std::vector<int> RecordingVibrationBackend::Durations() const {
  std::vector<int> out;
  out.reserve(pulses_.size());
  for (const Pulse& pulse : pulses_) out.push_back(pulse.milliseconds);
  return out;
}

int RecordingVibrationBackend::Count(int milliseconds) const {
  int count = 0;
  for (const Pulse& pulse : pulses_) {
    if (pulse.milliseconds == milliseconds) ++count;
  }
  return count;
}

void Vibration::Vibrate(int milliseconds) {
  // The switch is tested before the duration, so a pulse of 0 ms while disabled is dropped without
  // the warning.
  if (!State().allowed) return;
  if (milliseconds <= 0) {
    Debug::LogWarning("Vibration::Vibrate: a pulse must last more than 0 ms (got " +
                      std::to_string(milliseconds) + "); nothing vibrates");
    return;
  }
  State().backend->Vibrate(milliseconds);
}

void Vibration::Enable() {
  State().allowed = true;
  State().backend->Vibrate(kEnablePulseMilliseconds);
}

void Vibration::Disable() { State().allowed = false; }

bool Vibration::IsEnabled() { return State().allowed; }

void Vibration::Install(std::unique_ptr<VibrationBackend> backend) {
  // Null becomes a null motor, so the pointer is always set and the other methods dereference it
  // unchecked. The old motor is destroyed here, ending references to it.
  State().backend = backend ? std::move(backend) : std::make_unique<NullVibrationBackend>();
}

VibrationBackend& Vibration::backend() { return *State().backend; }

void Vibration::Reset() {
  State().allowed = true;
  State().backend = std::make_unique<NullVibrationBackend>();
}

}  // namespace egg
