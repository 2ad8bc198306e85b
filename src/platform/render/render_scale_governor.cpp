// The render-scale governor: one decision per window of frames, on the window's 90th
// percentile frame time.
#include "platform/render/render_scale_governor.h"

#include <algorithm>
#include <cmath>

namespace egg {

namespace {
constexpr double kStallSeconds = 0.25;
}  // namespace

RenderScaleGovernor::RenderScaleGovernor(RenderScaleGovernorDesc desc)
    : desc_(desc), retryWindows_(std::max(desc.firstRetryWindows, 1)) {
  desc_.windowFrames = std::max(desc_.windowFrames, 1);
  desc_.minimumScale = std::clamp(desc_.minimumScale, 0.1f, 1.0f);
  desc_.step = std::clamp(desc_.step, 0.01f, 1.0f);
  window_.reserve(static_cast<size_t>(desc_.windowFrames));
}

float RenderScaleGovernor::AddFrame(double seconds) {
  if (!(seconds > 0) || seconds > kStallSeconds) return scale_;
  window_.push_back(seconds);
  if (static_cast<int>(window_.size()) >= desc_.windowFrames) {
    Decide();
    window_.clear();
  }
  return scale_;
}

void RenderScaleGovernor::Restart() {
  window_.clear();
  scale_ = 1;
  windowsAtBudget_ = 0;
  retryWindows_ = std::max(desc_.firstRetryWindows, 1);
  tryingStepUp_ = false;
}

void RenderScaleGovernor::Decide() {
  const size_t at = (window_.size() * 9) / 10;
  std::nth_element(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(std::min(at, window_.size() - 1)),
                   window_.end());
  const double slow = window_[std::min(at, window_.size() - 1)];
  const bool missed = slow > desc_.budgetSeconds * desc_.missFactor;
  if (missed) {
    windowsAtBudget_ = 0;
    if (tryingStepUp_) {
      // The step up did not hold: back down, and wait twice as long before the next try.
      retryWindows_ = std::min(retryWindows_ * 2, std::max(desc_.longestRetryWindows, 1));
    }
    tryingStepUp_ = false;
    if (scale_ > desc_.minimumScale) {
      scale_ = std::max(desc_.minimumScale, scale_ - desc_.step);
      ++stepsDown_;
    }
    return;
  }
  if (tryingStepUp_) {
    tryingStepUp_ = false;  // it held
  }
  if (scale_ >= 1) return;  // at full size while the budget holds: nothing to do
  if (++windowsAtBudget_ < retryWindows_) return;
  windowsAtBudget_ = 0;
  scale_ = std::min(1.0f, scale_ + desc_.step);
  tryingStepUp_ = true;
  ++stepsUp_;
}

}  // namespace egg
