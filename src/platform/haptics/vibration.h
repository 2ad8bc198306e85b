// Device vibration: short pulses of a few milliseconds, and the switch that allows them. The
// switch is on when the engine starts and is not stored; the game's settings re-apply a
// stored "off" on each scene load.
//
//   Vibration::Vibrate(25);   // a tap is felt, unless vibration was disabled
//   Vibration::Disable();     // later pulses do nothing
//   Vibration::Enable();      // allowed again, with a 20 ms pulse so the player feels it
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/scene/engine.h"

namespace egg {

// The motor: navigator.vibrate on the web; the desktop has none.
class VibrationBackend {
 public:
  virtual ~VibrationBackend() = default;
  // One pulse of `milliseconds` (> 0), already allowed by the switch.
  virtual void Vibrate(int milliseconds) = 0;
};

// No motor: pulses go nowhere. The default.
class NullVibrationBackend final : public VibrationBackend {
 public:
  void Vibrate(int /*milliseconds*/) override {}
};

// Writes down the pulses that reached the motor, with the clocks at that moment: the last
// kKeptPulses of them, and a count of every pulse by duration (a level gives about 1,200).
class RecordingVibrationBackend final : public VibrationBackend {
 public:
  struct Pulse {
    int milliseconds = 0;
    double time = 0;      // game seconds (Time::time); 0 without an engine
    double realtime = 0;  // real seconds since start; 0 without an engine
  };

  static constexpr std::size_t kKeptPulses = 4096;

  void Vibrate(int milliseconds) override;

  // The kept pulses, oldest first.
  const std::deque<Pulse>& pulses() const { return pulses_; }
  // The durations of the kept pulses, in order: {25, 25, 100}.
  std::vector<int> Durations() const;
  // How many pulses lasted exactly `milliseconds` since the start or the last Clear().
  int Count(int milliseconds) const;
  // Every pulse since the start or the last Clear(), kept or not.
  long long totalPulses() const { return totalPulses_; }
  void Clear() {
    pulses_.clear();
    counts_.clear();
    totalPulses_ = 0;
  }

 private:
  std::deque<Pulse> pulses_;
  std::map<int, int> counts_;  // pulses by duration in milliseconds
  long long totalPulses_ = 0;
};

// The current engine's motor and switch. The engine's description names the motor
// (EngineDesc::vibration; none: the null motor); the switch starts allowed with each engine
// and spans its scene loads.
class VibrationSystem final : public EngineSystem {
 public:
  VibrationSystem();
  VibrationBackend& backend() { return *backend_; }
  bool allowed = true;  // pulses reach the motor (Vibration::Enable / Disable)

 private:
  std::shared_ptr<VibrationBackend> backend_;
};

// The facade the game calls; each call reaches the current engine's VibrationSystem.
class Vibration {
 public:
  // A pulse of `milliseconds`; nothing while vibration is disabled. A duration of 0 or
  // less logs a warning and does nothing.
  static void Vibrate(int milliseconds);
  // Allows pulses again and at once vibrates 20 ms, even when they were allowed already.
  static void Enable();
  // Later pulses do nothing until Enable.
  static void Disable();
  // Whether pulses are allowed (true when the engine starts).
  static bool IsEnabled();
  // The current engine's motor.
  static VibrationBackend& backend();

  // Length of the pulse Enable gives, milliseconds.
  static constexpr int kEnablePulseMilliseconds = 20;
};

}  // namespace egg
