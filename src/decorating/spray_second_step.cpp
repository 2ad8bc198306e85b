// SpraySecondStep: opening and closing the step.
#include "decorating/spray_second_step.h"

#include "decorating/egg.h"
#include "decorating/mold_cover_holder.h"

namespace egg {

// Prepares the spray step and opens it late: egg and hint are stored at once, but isPlaying rises
// only when StartWait's 0.65 wait ends.
void SpraySecondStep::Start() {
  // A camera assigned beforehand is kept.
  if (!mainCamera) mainCamera = Camera::main();
}

void SpraySecondStep::SetSprayMold(MoldCoverHolder& value, Color color) {
  moldCoverHolder = value;
  sprayColor = color;
}

void SpraySecondStep::StartStepPlaying(Egg& egg, bool hint) {
  currentEgg = egg;
  showHint = hint;
  StartCoroutine(StartWait());
}

void SpraySecondStep::StopStepPlaying() { isPlaying = false; }

Sequence SpraySecondStep::StartWait() {
  co_await Wait(0.65f);
  isPlaying = true;
}

}  // namespace egg
