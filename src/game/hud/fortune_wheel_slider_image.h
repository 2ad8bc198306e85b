// The pointer of the reward-multiplier slider on the win panel. It follows the slider's
// value across a fixed range of anchored x positions. Decoration only: nothing reads the
// slider, and the double-coins reward is always twice the coins.
#pragma once

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/rect_transform.h"

namespace egg {

// The slider's onValueChanged is bound to OnWheelSliderValueChanged.
class FortuneWheelSliderImage : public Component {
  EGG_COMPONENT(FortuneWheelSliderImage)

  Vec2 moveRange{-175, 175};         // anchored x of the pointer at slider value 0 (x) and 1 (y), canvas units
  Ref<RectTransform> rectTransform;  // the pointer; design-time

  // Anchored x = the blend from moveRange.x to moveRange.y at `value` clamped to [0, 1];
  // the anchored y stays. NaN logs a line and leaves the pointer where it is.
  void OnWheelSliderValueChanged(float value);
};

}  // namespace egg
