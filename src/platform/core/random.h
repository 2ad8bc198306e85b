// Seedable random numbers with the same sequence on every compiler and platform.
#pragma once

#include <cstdint>

namespace egg {

class Random {
 public:
  // Restarts the sequence from `seed`.
  static void InitState(uint32_t seed);
  // Float in [a, b], both ends included.
  static float Range(float a, float b);
  // Integer in [a, b): b itself is never returned; a when b <= a.
  static int Range(int a, int b);
  // Float in [0, 1], both ends included.
  static float value();
  // The next raw 32-bit number.
  static uint32_t NextUInt();
};

// A sequence of its own, with the same generator and the same ranges as Random: for draws
// that must not move the shared sequence on (looks that vary, whose numbers nothing else
// should depend on).
class RandomStream {
 public:
  explicit RandomStream(uint32_t seed = 1) { InitState(seed); }
  void InitState(uint32_t seed);
  float Range(float a, float b);  // [a, b], both ends included
  int Range(int a, int b);        // [a, b); a when b <= a
  float value();                  // [0, 1], both ends included
  uint32_t NextUInt();

 private:
  uint64_t state_ = 0;
};

}  // namespace egg
