// The render-scale governor: full size while frames keep their budget, steps down on a miss,
// tries its way back up and waits longer after each try that misses.
#include "platform/render/render_scale_governor.h"

#include <gtest/gtest.h>

namespace egg {
namespace {

constexpr double kRefresh = 1.0 / 60;

// Feeds `windows` windows of frames of `seconds` each; returns the scale after them.
float Feed(RenderScaleGovernor& g, int windows, double seconds, int windowFrames = 30) {
  float scale = g.scale();
  for (int i = 0; i < windows * windowFrames; ++i) scale = g.AddFrame(seconds);
  return scale;
}

TEST(RenderScaleGovernor, StaysAtFullSizeWhileTheBudgetHolds) {
  RenderScaleGovernor g;
  // Vsync at 60 Hz, with jitter under the margin, never reads as a miss.
  EXPECT_EQ(Feed(g, 40, kRefresh * 1.2), 1.0f);
  EXPECT_EQ(g.stepsDown(), 0);
}

TEST(RenderScaleGovernor, StepsDownOncePerMissedWindowToTheMinimum) {
  RenderScaleGovernor g;
  // Half the frames at two refreshes: the window's slow frames miss.
  for (int i = 0; i < 30; ++i) g.AddFrame(i % 2 == 0 ? kRefresh : 2 * kRefresh);
  EXPECT_FLOAT_EQ(g.scale(), 0.9f);
  EXPECT_FLOAT_EQ(Feed(g, 2, 2 * kRefresh), 0.7f);
  EXPECT_FLOAT_EQ(Feed(g, 10, 2 * kRefresh), 0.5f) << "never below the minimum";
  EXPECT_EQ(g.stepsDown(), 5);
}

TEST(RenderScaleGovernor, AFewSlowFramesInAWindowDoNotCount) {
  RenderScaleGovernor g;
  // Two slow frames in thirty are under the 90th percentile; a stall is left out altogether.
  for (int i = 0; i < 30; ++i) g.AddFrame(i < 2 ? 3 * kRefresh : kRefresh);
  g.AddFrame(1.5);
  EXPECT_EQ(g.scale(), 1.0f);
}

TEST(RenderScaleGovernor, TriesAStepUpAfterWindowsAtBudgetAndWaitsLongerWhenItMisses) {
  RenderScaleGovernorDesc desc;
  desc.firstRetryWindows = 4;
  RenderScaleGovernor g(desc);
  Feed(g, 1, 2 * kRefresh);  // down to 0.9
  ASSERT_FLOAT_EQ(g.scale(), 0.9f);
  EXPECT_FLOAT_EQ(Feed(g, 3, kRefresh), 0.9f) << "three windows at budget: not yet";
  EXPECT_FLOAT_EQ(Feed(g, 1, kRefresh), 1.0f) << "the fourth: a try at full size";
  EXPECT_FLOAT_EQ(Feed(g, 1, 2 * kRefresh), 0.9f) << "the try missed: back down";
  EXPECT_FLOAT_EQ(Feed(g, 7, kRefresh), 0.9f) << "now it waits eight windows";
  EXPECT_FLOAT_EQ(Feed(g, 1, kRefresh), 1.0f);
  EXPECT_FLOAT_EQ(Feed(g, 5, kRefresh), 1.0f) << "a try that holds stays";
  EXPECT_EQ(g.stepsUp(), 2);
}

TEST(RenderScaleGovernor, ARestartForgetsTheMissesAndTheLongerWait) {
  RenderScaleGovernorDesc desc;
  desc.firstRetryWindows = 2;
  RenderScaleGovernor g(desc);
  Feed(g, 1, 2 * kRefresh);
  Feed(g, 2, kRefresh);       // the try at full size
  Feed(g, 1, 2 * kRefresh);   // missed: the wait doubles to four windows
  for (int i = 0; i < 20; ++i) g.AddFrame(2 * kRefresh);  // part of a missing window
  g.Restart();
  EXPECT_FLOAT_EQ(g.scale(), 1.0f);
  EXPECT_FLOAT_EQ(Feed(g, 1, kRefresh, 10), 1.0f) << "the slow frames before the restart are forgotten";
  EXPECT_FLOAT_EQ(Feed(g, 1, kRefresh, 20), 1.0f);
  EXPECT_FLOAT_EQ(Feed(g, 1, 2 * kRefresh), 0.9f);
  EXPECT_FLOAT_EQ(Feed(g, 2, kRefresh), 1.0f) << "the first wait again, not the doubled one";
}

}  // namespace
}  // namespace egg
