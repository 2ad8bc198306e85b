// Critically damped smoothing towards a moving goal: the value eases in without
// overshooting, however the goal jumps, and its speed carries over between calls through a
// velocity state the caller keeps (one per smoothed axis).
#pragma once

#include <limits>

namespace egg {

// Moves `current` towards `target` over `deltaTime` seconds as a critically damped spring
// that reaches the goal in about `smoothTime` seconds (smaller is snappier; values below
// 0.0001 count as 0.0001). `velocity` (units per second) is read and updated; start it at 0.
// `maxSpeed` (units per second) caps how fast the value may move. A `deltaTime` of 0 or
// less changes nothing. A step that would cross the target from the side it starts on stops
// on it with the velocity set to 0; a value that is on its target but still moving runs on a
// little and comes back, as a spring does.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());

}  // namespace egg
