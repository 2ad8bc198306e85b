// DecorationStep_Manager: opening the step.
#include "decorating/decoration_step_manager.h"

#include "decorating/egg.h"

namespace egg {

// Opens the step through a coroutine: egg and hint are stored at once, isPlaying rises after the
// wait.
void DecorationStep_Manager::StartStepPlaying(Egg& egg, bool hintValue) {
  currentEgg = egg;
  showHint = hintValue;
  StartCoroutine(StartWait());
}

Sequence DecorationStep_Manager::StartWait() {
  co_await Wait(1.05f);
  // A level without a top decoration still opens the step.
  if (GameObject* decoration = decorationTopHolder.get()) decoration->SetActive(true);
  isPlaying = true;
}

}  // namespace egg
