// SmoothDamp against the exact critically damped spring, its velocity state, the speed cap
// and the cases where it must not move.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/math/smooth_damp.h"

namespace egg {
namespace {

struct SpringCase {
  const char* name;
  float smoothTime;  // seconds
  float step;        // seconds per call
  float seconds;     // how long it runs
};

class SmoothDampTest : public ::testing::TestWithParam<SpringCase> {};

// From rest at 1 towards 0 the exact spring is x(t) = (1 + ωt) e^(-ωt), ω = 2 / smoothTime.
TEST_P(SmoothDampTest, FollowsTheCriticallyDampedSpringWithoutOvershoot) {
  const SpringCase& c = GetParam();
  float x = 1, v = 0, t = 0;
  const float omega = 2 / c.smoothTime;
  while (t < c.seconds - 1e-6f) {
    const float before = x;
    x = SmoothDamp(x, 0, v, c.smoothTime, c.step);
    t += c.step;
    ASSERT_LE(x, before) << "moves towards the goal only";
    ASSERT_GE(x, 0) << "never past it";
    const float exact = (1 + omega * t) * std::exp(-omega * t);
    ASSERT_NEAR(x, exact, 0.01f) << "at " << t << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Springs, SmoothDampTest,
                         ::testing::Values(SpringCase{"CameraAtPhysicsRate", 0.1f, 0.02f, 1},
                                           SpringCase{"SlowAt60", 0.5f, 1.0f / 60, 3},
                                           SpringCase{"At30", 0.2f, 1.0f / 30, 2}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SmoothDamp, TheVelocityStateCarriesTheMotionOnWhenTheGoalStops) {
  float x = 0, v = 0;
  for (int i = 0; i < 10; ++i) x = SmoothDamp(x, 10, v, 0.3f, 0.02f);  // chasing a far goal
  ASSERT_GT(v, 0);
  const float stop = x;
  float fresh = 0;
  EXPECT_EQ(SmoothDamp(stop, stop, fresh, 0.3f, 0.02f), stop) << "at rest on its goal it stays";
  x = SmoothDamp(x, stop, v, 0.3f, 0.02f);
  EXPECT_GT(x, stop) << "with speed it runs on a little";
  for (int i = 0; i < 150; ++i) x = SmoothDamp(x, stop, v, 0.3f, 0.02f);
  EXPECT_NEAR(x, stop, 1e-3f) << "and comes back";
  EXPECT_NEAR(v, 0, 1e-2f);
}

TEST(SmoothDamp, TheSpeedCapAndAStepOfNoTimeHoldItBack) {
  float v = 0;
  const float capped = SmoothDamp(0, 100, v, 0.1f, 0.02f, 1);
  EXPECT_LE(capped, 1 * 0.02f + 1e-6f) << "at most 1 unit per second";
  EXPECT_LE(v, 1.0f + 1e-4f);
  v = 3;
  EXPECT_EQ(SmoothDamp(2, 7, v, 0.1f, 0), 2);
  EXPECT_EQ(v, 3) << "nothing changes without time";
  EXPECT_EQ(SmoothDamp(2, 7, v, 0.1f, -1), 2);
}

}  // namespace
}  // namespace egg
