// DecorationStep_Manager: the wait before the decoration shows, its sweep, the judging of
// taps and the close of the step. A missing manager or reference logs one line and the step
// goes on without it, so the level can still reach its Next button.
#include "game/decorating/decoration_step_manager.h"

#include <string>

#include "game/decorating/step_support.h"
#include "game/decorating/egg.h"
#include "game/effects/emoji_particles_manager.h"
#include "platform/haptics/vibration.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"

namespace egg {

namespace {

constexpr float kShowDelaySeconds = 1.05f;   // lets the spray step's close-down play out first
constexpr float kPlaceSeconds = 1.0f;        // glide onto the egg's decoration point
constexpr float kNextDelaySeconds = 1.0f;    // from the placement to the Next button
constexpr int kPlacedPulseMilliseconds = 25;
constexpr int kMissPulseMilliseconds = 50;
constexpr int kStartHintFlashes = 4;
constexpr int kNextHintFlashes = 3;

constexpr StepSupport kStep{"DecorationStep_Manager"};

EmojiParticles_Manager* Emoji() {
  EmojiParticles_Manager* emoji = EmojiParticles_Manager::instance.get();
  if (emoji == nullptr) kStep.Log("there is no emoji manager, so no burst is played");
  return emoji;
}

}  // namespace

void DecorationStep_Manager::Update() {
  if (isPlaying && Input::GetMouseButtonDown(0) && !Input::IsPointerOverUI()) MousePressed();
}

void DecorationStep_Manager::StartStepPlaying(Egg& egg, bool hintValue) {
  currentEgg = egg;
  showHint = hintValue;
  StartCoroutine(StartWait());
}

void DecorationStep_Manager::MousePressed() {
  GameObject* decoration = decorationTopHolder.get();
  if (decoration == nullptr) {
    kStep.Log("decorationTopHolder is not set, so the tap places nothing");
    return;
  }
  Transform& decorationTransform = decoration->transform();
  const float x = decorationTransform.position().x;
  if (!(-posThreshold < x && x < posThreshold)) {
    if (EmojiParticles_Manager* emoji = Emoji()) emoji->PlayRandomBadParticles();
    Vibration::Vibrate(kMissPulseMilliseconds);
    onMiss.Invoke();
    return;
  }

  Vibration::Vibrate(kPlacedPulseMilliseconds);
  isPlaying = false;  // the sweep sees this later in the same frame and leaves the decoration be
  if (Egg* egg = currentEgg.get()) {
    decorationTransform.SetParent(&egg->transform(), true);
    if (GameObject* target = egg->decorationPos.get()) {
      DOMove(decorationTransform, target->transform().position(), kPlaceSeconds);
    } else {
      kStep.Log("the egg has no decorationPos, so the decoration stays where it was tapped");
    }
  } else {
    kStep.Log("there is no egg, so the decoration stays where it was tapped");
  }
  if (EmojiParticles_Manager* emoji = Emoji()) emoji->PlayRandomGoodParticles();
  kStep.PlaySound("pop");
  StartCoroutine(EndWait());
}

Sequence DecorationStep_Manager::StartWait() {
  co_await Wait(kShowDelaySeconds);
  if (GameObject* decoration = decorationTopHolder.get()) {
    decoration->SetActive(true);
  } else {
    kStep.Log("decorationTopHolder is not set, so no decoration is shown");
  }
  isPlaying = true;
  if (showHint) {
    if (SwipeHintImage* hand = kStep.Hand()) hand->FlashHand(kStartHintFlashes);
  }
  StartCoroutine(MoveHolderInRange());
}

Sequence DecorationStep_Manager::MoveHolderInRange() {
  // Each half takes one second of game time: t runs 0 -> 1 in seconds. Only world x is
  // written, so the decoration keeps the height and depth its template gave it.
  auto setX = [this](float x) {
    GameObject* decoration = decorationTopHolder.get();
    if (decoration == nullptr) {
      kStep.Log("decorationTopHolder is gone, so the sweep ends");
      return false;
    }
    Transform& t = decoration->transform();
    Vec3 p = t.position();
    p.x = x;
    t.SetPosition(p);
    return true;
  };
  while (isPlaying) {
    float t = 0;
    while (isPlaying && t < 1) {
      t += Time::deltaTime();
      if (!setX(Lerp(decorationMoveRange.y, decorationMoveRange.x, t))) co_return;
      co_await NextFrame();
    }
    t = 0;
    while (isPlaying && t < 1) {
      t += Time::deltaTime();
      if (!setX(Lerp(decorationMoveRange.x, decorationMoveRange.y, t))) co_return;
      co_await NextFrame();
    }
  }
}

Sequence DecorationStep_Manager::EndWait() {
  co_await Wait(kNextDelaySeconds);
  if (Egg* egg = currentEgg.get()) {
    egg->DecorationStepEnded();
  } else {
    kStep.Log("there is no egg, so it makes no closing turn");
  }
  kStep.PlaySound("placing");
  UIManager* ui = UIManager::instance.get();
  if (ui != nullptr) {
    ui->ActivateNextButton();
  } else {
    kStep.Log("there is no UIManager, so the Next button is not shown");
  }
  if (!showHint) co_return;
  SwipeHintImage* hand = kStep.Hand();
  if (hand == nullptr) co_return;
  if (ui != nullptr) {
    if (RectTransform* next = ui->ReturnNextButtonTrans().get()) hand->ChangeHandPosUI(next->transform().position());
  }
  hand->FlashHandInSamePos(kNextHintFlashes);
}

}  // namespace egg
