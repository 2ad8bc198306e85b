// Picks the scale the 3D is drawn at (GlRenderer::renderScale) from the frame times: it stays
// at full size while frames keep their budget, steps down only once they miss it, and tries
// its way back up after a while, waiting longer each time a try misses. The UI is always
// drawn at full size; only the 3D picture is stretched.
#pragma once

#include <vector>

namespace egg {

struct RenderScaleGovernorDesc {
  double budgetSeconds = 1.0 / 60;  // the frame interval to hold (seconds)
  // A window misses its budget when its slower frames (the 90th percentile) take longer
  // than the budget times this: vsync rounds a frame that fits up to one refresh, and one
  // that misses to two, so the margin keeps a steady 60 Hz from reading as a miss.
  double missFactor = 1.25;
  int windowFrames = 30;       // frames per decision (half a second at 60 Hz)
  float minimumScale = 0.5f;   // the smallest scale, per side (a quarter of the pixels)
  float step = 0.1f;           // how far one decision moves the scale (per side)
  int firstRetryWindows = 4;   // windows at budget before trying a step up again
  int longestRetryWindows = 64;  // the longest wait between tries
};

class RenderScaleGovernor {
 public:
  explicit RenderScaleGovernor(RenderScaleGovernorDesc desc = {});

  // Counts one frame: `seconds` from the previous frame's swap to this one's. Frames longer
  // than a quarter of a second (a stall: the window dragged, a shader compiled) are left
  // out. Returns the scale for the next frame, in [minimumScale, 1].
  float AddFrame(double seconds);
  float scale() const { return scale_; }
  // Back to full size with no frames counted, as when it was made (the frame's cost changed:
  // something else was given up first).
  void Restart();
  // How many times the scale went down and back up (for the frame-time log line).
  int stepsDown() const { return stepsDown_; }
  int stepsUp() const { return stepsUp_; }

 private:
  void Decide();

  RenderScaleGovernorDesc desc_;
  std::vector<double> window_;  // the current window's frame times
  float scale_ = 1;
  int windowsAtBudget_ = 0;     // windows in a row that kept the budget
  int retryWindows_;            // windows at budget needed before the next step up
  bool tryingStepUp_ = false;   // the last decision was a step up, not yet confirmed
  int stepsDown_ = 0;
  int stepsUp_ = 0;
};

}  // namespace egg
