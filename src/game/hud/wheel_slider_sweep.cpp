// WheelSliderSweep: a triangle wave on the slider's normalised value.
#include "game/hud/wheel_slider_sweep.h"

#include <cmath>

#include "platform/scene/time.h"

namespace egg {

// Accumulates unscaled time from each enable and folds it into 0..1: with a period of 1.6, both
// 0.4 s and 1.2 s give 0.5.
float WheelSliderSweep::ValueAt(float seconds, float sweepPeriod) {
  // Written as a negation so that a NaN period also returns 0.
  if (!(sweepPeriod > 0) || !std::isfinite(seconds)) return 0;
  const float phase = std::fmod(std::fabs(seconds), sweepPeriod) / sweepPeriod;  // 0..1
  return phase < 0.5f ? phase * 2 : 2 - phase * 2;
}

void WheelSliderSweep::OnEnable() { elapsed_ = 0; }

void WheelSliderSweep::Update() {
  elapsed_ += Time::unscaledDeltaTime();
  if (Slider* s = slider.get()) s->SetNormalizedValue(ValueAt(elapsed_, period));
}

}  // namespace egg
