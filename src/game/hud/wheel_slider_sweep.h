// Moves the win panel's reward-multiplier slider to and fro, so that its pointer sweeps over
// the multipliers while the panel is open. Decoration only: nothing reads the slider, and
// the double-coins reward stays twice the coins.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/selectable.h"

namespace egg {

class WheelSliderSweep : public Component {
  EGG_COMPONENT(WheelSliderSweep)

  Ref<Slider> slider;   // design-time
  float period = 1.6f;  // seconds for one sweep there and back, real time

  // The slider's value `seconds` after the panel opened: 0 at the start, 1 at half a period.
  static float ValueAt(float seconds, float period);

  void OnEnable() override;
  void Update() override;

 private:
  float elapsed_ = 0;
};

}  // namespace egg
