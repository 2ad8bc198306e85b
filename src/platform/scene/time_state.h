// The engine's clocks, as the frame loop keeps them; game code reads them through Time.
#pragma once

#include <cstdint>

namespace egg {

struct TimeState {
  double time = 0;               // game seconds since start, scaled
  double unscaledTime = 0;       // seconds since start, not scaled
  double realtimeSinceStartup = 0;
  double fixedTime = 0;          // game time of the last physics step
  float deltaTime = 0;           // this frame's game seconds (fixedDeltaTime inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

// Waits, due times and tweens compare clocks with this slack, so that thirty float steps of
// 1/60 s, which add up to a hair under 0.5, reach a 0.5 s wait.
inline constexpr double kTimeSlack = 1e-6;

}  // namespace egg
