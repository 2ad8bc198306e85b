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

}  // namespace egg
