// LevelManager: stage changes on Next and the rating.
#include "game/progress/level_manager.h"

#include <string>

#include "game/sound/audio_manager_main.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/coloring_first_step.h"
#include "game/decorating/decoration_step_manager.h"
#include "game/decorating/egg.h"
#include "game/decorating/spray_second_step.h"
#include "game/effects/emoji_particles_manager.h"
#include "game/progress/charcter_holder.h"
#include "game/progress/egg_basket_holder.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/haptics/vibration.h"
#include "platform/tween/tween.h"
#include "game/hud/ui_manager.h"

namespace egg {

// Runs one level from the first colouring step to the win panel. SetupLevel receives the variation
// and the egg and opens colouring; each OnNextButtonPressed then closes one step and opens the
// next, and in the decoration stage it starts the EndWait coroutine. EndWait plays the timed
// finale and passes CalculateRating's result to the HUD. The steps share currentEgg and showHint,
// which are handed over as each one opens. ShareEgg, ShareHud and CurrentPlayStep only read this
// state for outside callers.
Ref<LevelManager> LevelManager::instance;
ShareSubject* ShareSubject::Current() { return LevelManager::instance.get(); }
const PlayStepSource* PlayStepSource::Current() { return LevelManager::instance.get(); }

namespace {

// The HUD receives 0 at Start, 1 after colouring, 2 after spray and 3 when the finale begins.
// Without a HUD the call does nothing.
void ChangeProgress(int value) {
  if (UIManager* ui = UIManager::instance.get()) ui->ChangeProgressState(value);
}

void GoodBurst() {
  if (EmojiParticles_Manager* emoji = EmojiParticles_Manager::instance.get()) emoji->PlayRandomGoodParticles();
}

}  // namespace

void LevelManager::Awake() {
  if (instance) {
    Engine::Current().Destroy(gameObject());
    // Leaving here keeps `instance` on the manager that registered first.
    return;
  }
  instance = this;
}

void LevelManager::Start() { ChangeProgress(0); }

void LevelManager::SetupLevel(const EggVariationData& variationData, Egg& instantiatedEgg) {
  // Only the address is kept, so the catalogue entry must stay where it is until CalculateRating
  // has compared the materials.
  eggVariationData = &variationData;
  currentEgg = instantiatedEgg;
  if (ColoringFirstStep* step = coloringFirstStep.get()) {
    // showHint is read at this moment; a later ShowHintInGame reaches only the steps that have not
    // opened yet.
    step->StartStepPlaying(instantiatedEgg, showHint);
  } else {
    Debug::Log("LevelManager: no colouring step is set, so the level cannot start");
  }
}

void LevelManager::OnNextButtonPressed() {
  Vibration::Vibrate(50);
  switch (currentStage) {
    case GameStages::coloringEgg:
      // The stage advances even when a step object is missing, so a gap in the scene cannot hold
      // the player in one stage.
      currentStage = GameStages::spray;
      if (ColoringFirstStep* step = coloringFirstStep.get()) {
        step->isPlaying = false;
        step->StartCoroutine(step->SafeWait());
      }
      // The egg is tested too, because it is dereferenced for the call and its handle may be
      // empty.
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
        // StartWait takes no arguments, so the egg and the hint flag must be in the step's fields
        // before its coroutine starts.
        step->currentEgg = currentEgg;
        step->showHint = showHint;
        step->StartCoroutine(step->StartWait());
      }
      GoodBurst();
      ChangeProgress(2);
      break;
    // There is no later stage, so currentStage stays here and CurrentPlayStep goes on reporting
    // decoration during the finale.
    case GameStages::decorations4:
      GoodBurst();
      ChangeProgress(3);
      ++finaleStarts_;
      StartCoroutine(EndWait());
      break;
  }
}

// The random r in 0.3 to 0.6 is the part of the score that matching earns, half for each side of
// the egg. With r = 0.4, no match gives 0.6, one gives 0.8 and both give 1. A new r is drawn on
// each call, so rating the same imperfect egg twice can give two results.
float LevelManager::CalculateRating() {
  float r = Random::Range(0.3f, 0.6f);
  if (eggVariationData == nullptr || !currentEgg) {
    Debug::Log("LevelManager: no level to rate yet");
    return 1.0f - r;
  }
  // Materials are compared by name, not by object. A variation without a target material counts as
  // a mismatch.
  bool bottomMatch = eggVariationData->bottomMat != nullptr &&
                     eggVariationData->bottomMat->name == currentEgg->GetSelectedBottomMatName();
  bool topMatch =
      eggVariationData->topMat != nullptr && eggVariationData->topMat->name == currentEgg->GetSelectedTopMatName();
  float b = bottomMatch ? r / 2 : 0.0f;
  float s = topMatch ? r / 2 + b : b;
  return (1 - r) + s;
}

Egg* LevelManager::ReturnCurrentEgg() const { return currentEgg.get(); }

GameObject* LevelManager::ShareEgg() const {
  Egg* egg = ReturnCurrentEgg();
  return egg != nullptr ? &egg->gameObject() : nullptr;
}

PlayStepSource::Step LevelManager::CurrentPlayStep() const {
  Step step;
  switch (currentStage) {
    case GameStages::coloringEgg:
      step.stage = Step::Stage::colouring;
      // Colouring reports only whether its step exists; the other fields keep the defaults of
      // Step.
      step.present = static_cast<bool>(coloringFirstStep);
      break;
    case GameStages::spray:
      step.stage = Step::Stage::spray;
      if (const SpraySecondStep* spray = spraySecondStep.get()) {
        step.present = true;
        step.isPlaying = spray->isPlaying;
        step.moldCovered = spray->moldCovered;
        // The spray amounts are filled in only when the step has a gun, so hasGun must be checked
        // before painted and needed are used.
        if (const AirPrush* gun = spray->sprayHolder.get()) {
          step.hasGun = true;
          step.painted = gun->currentPainttime;
          step.needed = gun->paintTime;
        }
      }
      break;
    case GameStages::decorations4:
      step.stage = Step::Stage::decoration;
      if (const DecorationStep_Manager* decoration = decorationStep.get()) {
        step.present = true;
        step.isPlaying = decoration->isPlaying;
      }
      break;
  }
  return step;
}

GameObject* LevelManager::ShareHud() const {
  UIManager* ui = UIManager::instance.get();
  return ui != nullptr ? &ui->gameObject() : nullptr;
}

Sequence LevelManager::EndWait() {
  // Times are counted from the Next press, positions are world positions. A missing scene
  // object logs one line and its part of the finale is left out, so the level still reaches
  // the win panel. Pointers are fetched again after every wait.
  auto missing = [](const std::string& what) { Debug::Log("LevelManager: " + what); };
  // Holds `missing` by reference. Both lambdas are locals of the coroutine, so they live in its
  // frame and the reference stays valid across the waits.
  auto play = [&missing](const char* sound, bool randomized) {
    if (AudioManagerMain* audio = AudioManagerMain::instance.get()) {
      if (randomized) {
        audio->PlayRandomized(sound);
      } else {
        audio->Play(sound);
      }
    } else {
      missing(std::string("there is no audio manager, so \"") + sound + "\" is not played");
    }
  };
  // Basket place 2 keeps the player's egg.
  auto eggPlace = [this]() -> Transform* {
    EggBasketHolder* basket = eggBasket.get();
    // Index 2 needs at least three places; a shorter list, or an empty slot, gives null.
    return basket != nullptr && basket->eggsPosition.size() > 2 ? basket->eggsPosition[2].get() : nullptr;
  };

  // 1. At 0 s: the burst and the fanfare.
  if (ParticleSystem* particles = endParticles.get()) {
    particles->Play();
  } else {
    missing("endParticles is not set, so the finale opens without its burst");
  }
  play("win", false);
  co_await Wait(1.25f);

  // 2. At 1.25 s: the egg hops into its place in the basket, shrinking to the place's size,
  // while the camera follows along x and widens its view.
  if (Egg* egg = currentEgg.get(); egg != nullptr && eggPlace() != nullptr) {
    Transform* place = eggPlace();
    // The hop takes 1 s and the next wait 1.25 s, so the egg is at rest in its place before the
    // basket becomes its parent.
    DOJump(egg->transform(), place->position(), 2, 1, 1.0f);
    DOScale(egg->transform(), place->localScale(), 1.0f);
  } else {
    missing("there is no egg or no basket place 2, so the egg stays where it is");
  }
  if (Camera* camera = mainCamera.get()) {
    if (EggBasketHolder* basket = eggBasket.get()) DOMoveX(camera->transform(), basket->transform().position().x, 1.0f);
    DOFieldOfView(*camera, 80, 1.0f);
  } else {
    missing("mainCamera is not set, so the camera stays where it is");
  }
  co_await Wait(1.25f);

  // 3. At 2.5 s: the egg rides in the basket, which hops to the doorstep; the camera goes along.
  {
    EggBasketHolder* basket = eggBasket.get();
    Transform* door = doorTransform.get();
    Transform* frame = door != nullptr ? door->parent() : nullptr;
    if (door != nullptr && frame == nullptr) missing("the door has no frame, so the basket goes to the door's own x");
    if (Egg* egg = currentEgg.get(); egg != nullptr && basket != nullptr) {
      // The flag keeps the egg's world position, so it does not jump when the parent changes. It
      // must happen before the basket hops, or the egg would be left behind.
      egg->transform().SetParent(&basket->transform(), true);
    }
    GoodBurst();
    if (basket != nullptr && door != nullptr) {
      const float doorX = (frame != nullptr ? frame : door)->position().x;
      DOJump(basket->transform(), {doorX, door->position().y - 3, -17.5f}, 4, 1, 1.25f);
      // Same x and same duration as the basket's hop, so the two arrive together.
      if (Camera* camera = mainCamera.get()) DOMoveX(camera->transform(), doorX, 1.25f);
    } else {
      missing("there is no basket or no door, so the basket is not carried to the door");
    }
  }
  // Shorter than the 1.25 s hop on purpose of overlap: the basket lands at 3.75 s, while the door
  // is already turning from 2.95 s to 4.2 s.
  co_await Wait(0.45f);

  // 4. At 2.95 s: the door opens and the customer comes to it, thanking.
  if (CharcterHolder* holder = charcterHolder.get()) {
    holder->MoveCharcter();
  } else {
    missing("charcterHolder is not set, so no customer comes to the door");
  }
  if (Transform* door = doorTransform.get()) {
    DOLocalRotate(*door, {0, -125, 0}, 1.25f);
  } else {
    missing("doorTransform is not set, so no door opens");
  }
  play("door", false);
  play("thank", true);
  co_await Wait(2.0f);

  // 5. At 4.95 s: the egg, decoration and all, goes into the customer's hand.
  {
    CharcterHolder* holder = charcterHolder.get();
    Transform* hand = holder != nullptr ? holder->GetHandTransform() : nullptr;
    if (Egg* egg = currentEgg.get(); egg != nullptr && hand != nullptr) {
      egg->transform().SetParent(hand, true);
      // A local position is relative to the parent, so the hand must be the parent first; in the
      // other order the offset would be measured from the basket.
      egg->transform().SetLocalPosition({-0.03f, 0.27f, 0.33f});
    } else {
      missing("there is no egg or no customer's hand, so the egg stays in the basket");
    }
  }
  co_await Wait(1.75f);

  // 6. At 6.7 s: the rating opens the win panel under the shower.
  const float rating = CalculateRating();
  if (UIManager* ui = UIManager::instance.get()) {
    ui->LevelCompleted(rating);
  } else {
    missing("there is no UIManager, so the level does not complete");
  }
  if (ParticleSystem* particles = showerParticles.get()) {
    particles->Play();
  } else {
    missing("showerParticles is not set, so the win panel opens without its shower");
  }
  play("win2", false);
}

// This setter and the two below pass a level part to its step, and do nothing if that step is not
// set. A part is needed before its step opens.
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
