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

// Screen size in pixels; the origin of screen points is the bottom-left corner.
class Screen {
 public:
  static int width() { return Engine::Current().screenWidth(); }
  static int height() { return Engine::Current().screenHeight(); }
};

}  // namespace egg
