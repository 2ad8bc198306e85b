// Device vibration: short pulses of a few milliseconds, and the one process-wide switch
// that allows them. The switch is on when the program starts and is not stored; the game's
// settings re-apply a stored "off" on each scene load.
//
//   Vibration::Vibrate(25);   // a tap is felt, unless vibration was disabled
//   Vibration::Disable();     // later pulses do nothing
//   Vibration::Enable();      // allowed again, with a 20 ms pulse so the player feels it
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace egg {

// The motor. On the web this will be navigator.vibrate; the desktop has none.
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

// Writes down every pulse that reached the motor, with the clocks at that moment.
class RecordingVibrationBackend final : public VibrationBackend {
 public:
  struct Pulse {
    int milliseconds = 0;
    double time = 0;      // game seconds (Time::time); 0 without an engine
    double realtime = 0;  // real seconds since start; 0 without an engine
  };

  void Vibrate(int milliseconds) override;

  const std::vector<Pulse>& pulses() const { return pulses_; }
  // The durations alone, in order: {25, 25, 100}.
  std::vector<int> Durations() const;
  // How many pulses lasted exactly `milliseconds`.
  int Count(int milliseconds) const;
  void Clear() { pulses_.clear(); }

 private:
  std::vector<Pulse> pulses_;
};

class Vibration {
 public:
  // A pulse of `milliseconds`; nothing while vibration is disabled. A duration of 0 or
  // less logs a warning and does nothing.
  static void Vibrate(int milliseconds);
  // Allows pulses again and at once vibrates 20 ms, even when they were allowed already.
  static void Enable();
  // Later pulses do nothing until Enable.
  static void Disable();
  // Whether pulses are allowed (true at program start).
  static bool IsEnabled();

  // Makes `backend` the motor of the process; nullptr installs the null backend.
  static void Install(std::unique_ptr<VibrationBackend> backend);
  // Builds a T as the motor and returns it (valid until the next Install or Reset):
  //   auto& motor = Vibration::Install<RecordingVibrationBackend>();
  template <class T, class... Args>
  static T& Install(Args&&... args) {
    static_assert(std::is_base_of_v<VibrationBackend, T>, "Install<T> needs a VibrationBackend");
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& motor = *made;
    Install(std::move(made));
    return motor;
  }
  static VibrationBackend& backend();

  // Back to the state at program start: pulses allowed, the null backend. For tests.
  static void Reset();

  // Length of the pulse Enable gives, milliseconds.
  static constexpr int kEnablePulseMilliseconds = 20;
};

}  // namespace egg
