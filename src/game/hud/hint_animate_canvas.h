// A pulse for a tutorial hint: the opacity of a canvas group dips and recovers a few times,
// then fades out, and the hint's picture (child 0) is put back to its resting place.
// It sits beside SwipeHintImage on the hand's object; nothing in the play flow starts it.
#pragma once

#include <cstdint>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/canvas.h"

namespace egg {

class HintAnimateCanvas : public Component {
  EGG_COMPONENT(HintAnimateCanvas)

  Ref<CanvasGroup> canvasGroup;  // the group whose opacity pulses; design-time
  int32_t flashsCount = 4;       // pulses before the fade-out
  float flashTime = 0.4f;        // seconds of each half of a pulse (1 -> 0.6, then 0.6 -> 1)
  bool startAutamticly = false;  // pulse whenever the object is enabled; design-time

  void OnEnable() override;

  // Starts another pulse; one already running goes on beside it.
  void StartAnimation();

  // flashsCount pulses of 2 × flashTime, a 0.6 s fade to 0, then child 0 gets local scale
  // (1, 1, 1) and anchored position (25, -50) canvas units.
  Sequence AnimateCanvasUI();
};

}  // namespace egg
