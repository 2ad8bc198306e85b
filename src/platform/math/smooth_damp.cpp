// SmoothDamp: the spring's exact solution has an exp(-ωt) in it; the cubic below stands in
// for it (good to a fraction of a percent for the steps a frame loop takes) and costs no exp.
#include "platform/math/smooth_damp.h"

#include <algorithm>

namespace egg {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float goal = target;
  // The speed cap limits how far from the goal the spring may start this step.
  const float maxChange = maxSpeed * smoothTime;
  const float change = std::clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float pull = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * pull) * decay;
  float result = target + (change + pull) * decay;
  // Went past the goal (only possible from rounding or a capped start): stop on it.
  if ((goal - current > 0.0f) == (result > goal)) {
    result = goal;
    velocity = 0;
  }
  return result;
}

}  // namespace egg
