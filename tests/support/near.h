// Near-equality for the engine's vectors and colours, component by component, with a message
// that shows both values: EXPECT_TRUE(Near(actual, expected)) or with a tolerance of its own.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "platform/math/vec.h"

namespace egg {

// Each of x, y, z within `eps` (world units, or whatever the vectors measure).
inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
  if (std::fabs(actual.x - expected.x) <= eps && std::fabs(actual.y - expected.y) <= eps &&
      std::fabs(actual.z - expected.z) <= eps) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                       << eps << " of (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << ")";
}

// Each channel within `eps`: by default one 8-bit step.
inline ::testing::AssertionResult Near(Color actual, Color expected, float eps = 1.0f / 255) {
  if (std::fabs(actual.r - expected.r) <= eps && std::fabs(actual.g - expected.g) <= eps &&
      std::fabs(actual.b - expected.b) <= eps && std::fabs(actual.a - expected.a) <= eps) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "rgba(" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                       << actual.a << ") is not within " << eps << " of rgba(" << expected.r << ", "
                                       << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

}  // namespace egg
