// Read-only view of the engine's clocks, in seconds. Game time is scaled by timeScale;
// "real" and "unscaled" time are not (in headless runs they follow the simulated clock).
#pragma once

#include "platform/scene/engine.h"

namespace egg {

class Time {
 public:
  static float time() { return static_cast<float>(state().time); }
  static double timeAsDouble() { return state().time; }
  static float deltaTime() {
    return state().inFixedStep ? static_cast<float>(state().fixedDeltaTime) : state().deltaTime;
  }
  static float unscaledDeltaTime() { return state().unscaledDeltaTime; }
  static float unscaledTime() { return static_cast<float>(state().unscaledTime); }
  static float realtimeSinceStartup() { return static_cast<float>(state().realtimeSinceStartup); }
  static float fixedDeltaTime() { return static_cast<float>(state().fixedDeltaTime); }
  static float timeScale() { return state().timeScale; }
  // 0 stops game time (sequences waiting in real time go on); negative values count as 0.
  static void SetTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
  static uint64_t frameCount() { return state().frameCount; }

 private:
  static TimeState& state() { return Engine::Current().time(); }
};

// Whether `counted`, a sum of frame lengths (Time::deltaTime()), has reached `threshold`
// seconds. Frame lengths are floats, so 1/60 s is stored a hair off and the frames that make
// up a whole number of seconds can sum to a few millionths less: 240 frames at 60 Hz must
// reach 4 s. One part in a million of the threshold (at least a microsecond) is forgiven,
// far less than any frame, so uneven frames count just what they last. Sum into a double:
// a float sum drifts by more than that over a few hundred frames.
inline bool TimeReached(double counted, double threshold) {
  const double slack = threshold > 1 ? threshold * 1e-6 : 1e-6;
  return counted + slack >= threshold;
}

// Screen size in pixels; the origin of screen points is the bottom-left corner.
class Screen {
 public:
  static int width() { return Engine::Current().screenWidth(); }
  static int height() { return Engine::Current().screenHeight(); }
};

}  // namespace egg
