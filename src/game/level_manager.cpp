// LevelManager: stage changes on Next and the rating.
#include "game/level_manager.h"

#include <string>

#include "decorating/coloring_first_step.h"
#include "decorating/decoration_step_manager.h"
#include "decorating/egg.h"
#include "decorating/spray_second_step.h"
#include "effects/emoji_particles_manager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/haptics/vibration.h"
#include "ui/ui_manager.h"

namespace egg {

// Takes one level through its stages as the Next button is pressed. The first two presses end the
// running step, start the following one and report the new stage to the HUD; in the last stage a
// press starts the closing sequence, which logs the rating. SetupLevel has to come first, because
// the egg and variation it stores feed the later steps and the rating. A step that is not set is
// passed over, and the stage still advances.
Ref<LevelManager> LevelManager::instance;

namespace {

void ChangeProgress(int value) {
  if (UIManager* ui = UIManager::instance.get()) ui->ChangeProgressState(value);
}

void GoodBurst() {
  if (EmojiParticles_Manager* emoji = EmojiParticles_Manager::instance.get()) emoji->PlayRandomGoodParticles();
}

}  // namespace

void LevelManager::Awake() {
  // The first manager to wake keeps the registration; a later one gives up its own object and
  // leaves `instance` untouched.
  if (instance) {
    Engine::Current().Destroy(gameObject());
    return;
  }
  instance = this;
}

void LevelManager::Start() { ChangeProgress(0); }

void LevelManager::SetupLevel(const EggVariationData& variationData, Egg& instantiatedEgg) {
  // Only the address is kept, so the variation data must stay alive for as long as CalculateRating
  // may read it.
  eggVariationData = &variationData;
  currentEgg = instantiatedEgg;
  if (ColoringFirstStep* step = coloringFirstStep.get()) {
    step->StartStepPlaying(instantiatedEgg, showHint);
  } else {
    Debug::Log("LevelManager: no colouring step is set, so the level cannot start");
  }
}

void LevelManager::OnNextButtonPressed() {
  Vibration::Vibrate(50);
  switch (currentStage) {
    case GameStages::coloringEgg:
      currentStage = GameStages::spray;
      if (ColoringFirstStep* step = coloringFirstStep.get()) {
        step->isPlaying = false;
        step->StartCoroutine(step->SafeWait());
      }
      // Without an egg the spray step does not start, yet the burst and the marker change below
      // still happen.
      if (SpraySecondStep* step = spraySecondStep.get(); step != nullptr && currentEgg) {
        step->StartStepPlaying(*currentEgg, showHint);
      }
      GoodBurst();
      ChangeProgress(1);
      break;
    case GameStages::spray:
      currentStage = GameStages::decorations4;
      if (SpraySecondStep* step = spraySecondStep.get()) step->StopStepPlaying();
      if (DecorationStep_Manager* step = decorationStep.get()) {
        // The egg and the hint flag go in before StartWait is started, so the sequence finds this
        // level's values in place.
        step->currentEgg = currentEgg;
        step->showHint = showHint;
        step->StartCoroutine(step->StartWait());
      }
      GoodBurst();
      ChangeProgress(2);
      break;
    case GameStages::decorations4:
      GoodBurst();
      ChangeProgress(3);
      ++finaleStarts_;
      StartCoroutine(EndWait());
      break;
  }
}

// The rating is 1 - r plus r / 2 for each matching material. With r = 0.4, no match gives 0.6, one
// gives 0.8 and both give 1. A new r is drawn on each call, so the same egg can be rated
// differently unless both match.
float LevelManager::CalculateRating() {
  float r = Random::Range(0.3f, 0.6f);
  if (eggVariationData == nullptr || !currentEgg) {
    Debug::Log("LevelManager: no level to rate yet");
    return 1.0f - r;
  }
  // Materials are compared by name, not by identity, and a variation without a material counts as
  // no match.
  bool bottomMatch = eggVariationData->bottomMat != nullptr &&
                     eggVariationData->bottomMat->name == currentEgg->GetSelectedBottomMatName();
  bool topMatch =
      eggVariationData->topMat != nullptr && eggVariationData->topMat->name == currentEgg->GetSelectedTopMatName();
  float b = bottomMatch ? r / 2 : 0.0f;
  float s = topMatch ? r / 2 + b : b;
  return (1 - r) + s;
}

Egg* LevelManager::ReturnCurrentEgg() const { return currentEgg.get(); }

Sequence LevelManager::EndWait() {
  // The delivery to the customer arrives with the finale; until then the level ends here.
  Debug::Log("LevelManager: level finished with rating " + std::to_string(CalculateRating()));
  // The co_return is what makes this body a coroutine, since it has no wait of its own.
  co_return;
}

// If the step is not set, the holder is dropped rather than kept for later; the two setters below
// do the same.
void LevelManager::SetColoringMold(GameObject& t) {
  if (ColoringFirstStep* step = coloringFirstStep.get()) step->moldHolder = t;
}

void LevelManager::SetSprayCoverHolder(MoldCoverHolder& holder, Color spraycolor) {
  if (SpraySecondStep* step = spraySecondStep.get()) step->SetSprayMold(holder, spraycolor);
}

void LevelManager::SetTopDecorationPart(GameObject& t) {
  if (DecorationStep_Manager* step = decorationStep.get()) step->decorationTopHolder = t;
}

}  // namespace egg
