// FortuneWheelSliderImage: the slider value to the pointer's anchored x.
#include "game/hud/fortune_wheel_slider_image.h"

#include <cmath>

#include "platform/core/log.h"

namespace egg {

// Moves the pointer sideways as the slider changes: with the default range of -175 to 175, a value
// of 0.25 gives x = -87.5, and values above 1 stop at 175.
void FortuneWheelSliderImage::OnWheelSliderValueChanged(float value) {
  RectTransform* pointer = rectTransform.get();
  if (pointer == nullptr) {
    Debug::Log("FortuneWheelSliderImage: rectTransform is not set, so the pointer does not move");
    return;
  }
  if (std::isnan(value)) {
    Debug::Log("FortuneWheelSliderImage: the slider value is not a number, so the pointer stays");
    return;
  }
  pointer->SetAnchoredPosition({Lerp(moveRange.x, moveRange.y, value), pointer->anchoredPosition().y});
}

}  // namespace egg
