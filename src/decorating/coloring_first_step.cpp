// ColoringFirstStep: opening and closing the step.
#include "decorating/coloring_first_step.h"

#include "decorating/egg.h"

namespace egg {

// Keeps the step's open state: starting stores the egg and hint before raising isPlaying, and
// stopping lowers it before launching SafeWait.
void ColoringFirstStep::Start() {
  if (!mainCamera) mainCamera = Camera::main();
}

void ColoringFirstStep::StartStepPlaying(Egg& egg, bool hint) {
  currentEgg = egg;
  showHint = hint;
  isPlaying = true;
}

void ColoringFirstStep::StopStepPlaying() {
  isPlaying = false;
  StartCoroutine(SafeWait());
}

Sequence ColoringFirstStep::SafeWait() { co_return; }

}  // namespace egg
