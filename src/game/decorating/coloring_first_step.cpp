// ColoringFirstStep: tap handling, the dip, the stand leaving for the mold set, mold moves
// and the close of the step. A missing manager or reference logs one line and the step goes
// on without it, so the level can still reach its Next button.
#include "game/decorating/coloring_first_step.h"

#include <string>
#include <utility>

#include "game/decorating/step_support.h"
#include "game/decorating/attachable_mold.h"
#include "game/decorating/color_container.h"
#include "game/decorating/egg.h"
#include "game/decorating/splash_particle_effect.h"
#include "game/hud/game_progress.h"
#include "platform/haptics/vibration.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"
#include "game/pool/my_object_pool.h"
#include "game/hud/swipe_hint_image.h"
#include "game/hud/ui_manager.h"

namespace egg {

namespace {

constexpr float kTapRayLength = 100;         // world units
constexpr int kTapPulseMilliseconds = 25;
constexpr int kSplashPool = 0;               // pool index of the splash
constexpr int kHintFlashes = 6;
constexpr int kHintContainer = 1;            // the pot the hand shows first

// The dip: 0.5 s jump, 0.15 s down, 0.15 s up, 0.5 s to the waiting place.
constexpr float kJumpSeconds = 0.5f;
constexpr float kJumpPower = 5;              // world units above the line to the pot
constexpr float kSinkSeconds = 0.15f;
constexpr float kSinkDepth = 1;              // world units down into the paint
constexpr float kRiseSeconds = 0.15f;
constexpr float kRiseHeight = 2;             // world units up out of the paint
constexpr float kToWaitSeconds = 0.5f;

// The stand leaves and the mold set comes in, once per level.
constexpr float kStandDelaySeconds = 0.5f;
constexpr float kStandMoveSeconds = 1.25f;
constexpr float kStandAwayX = -7;            // world x of the stand once gone
constexpr float kMoldSetInX = 0;             // world x of the mold set in play
constexpr float kMoldHintOffsetX = 1.5f;     // the hand sits this far left of the mold set

// Mold moves.
constexpr float kMoldMoveSeconds = 0.5f;
constexpr float kDetachUpperJumpPower = 3;
constexpr float kAttachUpperJumpPower = 2;

// The close of the step.
constexpr float kMoldHomeSeconds = 0.65f;
constexpr float kEggToSpraySeconds = 0.65f;
constexpr Vec3 kSprayPlace{0, 4, -10};           // world position of the egg for the spray step
constexpr float kSetsAwaySeconds = 1.25f;
constexpr float kMoldSetAwayX = 17;
constexpr float kContainersAwayX = -15;
constexpr float kCloseWaitSeconds = 1;

constexpr Vec3 kUp{0, 1, 0};

constexpr StepSupport kStep{"ColoringFirstStep"};

}  // namespace

void ColoringFirstStep::Start() {
  if (!mainCamera) mainCamera = Camera::main();
}

void ColoringFirstStep::StartStepPlaying(Egg& egg, bool hint) {
  currentEgg = egg;
  showHint = hint;
  stepStopped = false;
  if (hint) {
    GameProgress* game = GameProgress::Current();
    if (game == nullptr) {
      kStep.Log("there is no GameManager, so the hand cannot find colour container 1");
    } else if (GameObject* container = game->GetColorContainerPos(kHintContainer)) {
      if (SwipeHintImage* hand = kStep.Hand()) hand->ChangeHandPos(container->transform().position(), kHintFlashes);
    }
  }
  isPlaying = true;
}

void ColoringFirstStep::StopStepPlaying() {
  isPlaying = false;
  StartCoroutine(SafeWait());
}

// ---------------------------------------------------------------------------
// Taps

void ColoringFirstStep::Update() {
  if (!isPlaying || stepStopped || !Input::GetMouseButtonDown(0)) return;
  Camera* camera = mainCamera.get();
  if (camera == nullptr) {
    kStep.Log("there is no camera for the tap ray, so the tap is ignored");
    return;
  }
  if (!Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), hit, kTapRayLength, containerLayer)) {
    return;
  }
  GameObject& tapped = hit.collider->gameObject();
  if (tapped.CompareTag("container")) {
    TapContainer(tapped);
  } else if (tapped.CompareTag("mold")) {
    TapMold(tapped);
  }
}

void ColoringFirstStep::TapContainer(GameObject& tapped) {
  ColorContainer* container = tapped.GetComponent<ColorContainer>();
  if (container == nullptr) {
    kStep.Log("'" + tapped.name + "' is tagged \"container\" but has no ColorContainer, so the tap is ignored");
    return;
  }
  if (!container->returnMat) {
    kStep.Log("colour container '" + tapped.name + "' gives no material, so the tap is ignored");
    return;
  }
  Egg* egg = currentEgg.get();
  if (egg == nullptr) {
    kStep.Log("there is no egg to dip, so the tap is ignored");
    return;
  }

  Vibration::Vibrate(kTapPulseMilliseconds);
  if (inContaner) {
    inContaner = false;
    if (showHint) kStep.StopHand();
    StartCoroutine(MoveEggholder());
  }
  isPlaying = false;
  DOJump(egg->transform(), tapped.transform().position(), kJumpPower, 1, kJumpSeconds);
  StartCoroutine(GotoColorContaner(container->returnMat, container->particlePlayPos));
}

void ColoringFirstStep::TapMold(GameObject& tapped) {
  AttachableMold* mold = tapped.GetComponent<AttachableMold>();
  if (mold == nullptr) {
    kStep.Log("'" + tapped.name + "' is tagged \"mold\" but has no AttachableMold, so the tap is ignored");
    return;
  }
  if (!currentEgg) {
    kStep.Log("there is no egg to put the mold on, so the tap is ignored");
    return;
  }
  kStep.PlaySound("pop");
  Vibration::Vibrate(kTapPulseMilliseconds);
  StartCoroutine(MoveMoldToEgg(*mold));
  isPlaying = false;
}

// ---------------------------------------------------------------------------
// Timed sequences

Sequence ColoringFirstStep::GotoColorContaner(std::shared_ptr<Material> value, Ref<Transform> particlePos) {
  co_await Wait(kJumpSeconds);

  if (Transform* at = particlePos.get()) {
    MyObjectPool* pool = MyObjectPool::instance.get();
    GameObject* splash = pool != nullptr ? pool->SpawnFromPoolAndReturn(kSplashPool, at->position()) : nullptr;
    if (pool == nullptr) {
      kStep.Log("there is no object pool, so the dip makes no splash");
    } else if (splash != nullptr) {
      if (SplashParticleEffect* effect = splash->GetComponent<SplashParticleEffect>()) {
        effect->ChangeColorAndPlay(value->color);
      } else {
        kStep.Log("the pooled splash '" + splash->name + "' has no SplashParticleEffect, so it is not played");
      }
    }
  } else {
    kStep.Log("the colour container has no particlePlayPos, so the dip makes no splash");
  }
  // A dip still running after Next colours the egg but no longer moves it: the close is
  // taking the egg to the spray place.
  if (Egg* egg = currentEgg.get(); egg != nullptr && !stepStopped) {
    Transform& t = egg->transform();
    DOMove(t, t.position() - kUp * kSinkDepth, kSinkSeconds);
  }
  kStep.PlaySound("splash");
  co_await Wait(kSinkSeconds);

  if (Egg* egg = currentEgg.get()) {
    egg->ChangeColorOfEgg(value);
    Transform& t = egg->transform();
    if (!stepStopped) DOMove(t, t.position() + kUp * kRiseHeight, kRiseSeconds);
  } else {
    kStep.Log("the egg is gone, so the dip colours nothing");
  }
  co_await Wait(kRiseSeconds);

  // After Next the egg is on its way to the spray place: do not call it back to the pots.
  Egg* egg = currentEgg.get();
  if (stepStopped) {
    // nothing to move
  } else if (egg != nullptr && waitPos1) {
    DOMove(egg->transform(), waitPos1->position(), kToWaitSeconds);
  } else if (!waitPos1) {
    kStep.Log("waitPos1 is not set, so the egg stays over the container");
  }
  co_await Wait(kToWaitSeconds);

  // Once the step is closed the input stays off: the dip only finishes its animation.
  if (!stepStopped) isPlaying = true;
  if (!inContaner && !nextButtonActivated) {
    nextButtonActivated = true;
    if (UIManager* ui = UIManager::instance.get()) {
      ui->ActivateNextButton();
    } else {
      kStep.Log("there is no UIManager, so the Next button is not shown");
    }
  }
}

Sequence ColoringFirstStep::MoveEggholder() {
  co_await Wait(kStandDelaySeconds);

  if (Transform* stand = eggHolder.get()) {
    DOMoveX(*stand, kStandAwayX, kStandMoveSeconds);
  } else {
    kStep.Log("eggHolder is not set, so no stand leaves");
  }
  if (GameObject* molds = moldHolder.get()) {
    DOMoveX(molds->transform(), kMoldSetInX, kStandMoveSeconds);
  } else {
    kStep.Log("moldHolder is not set, so no mold set comes in");
  }
  co_await Wait(kStandMoveSeconds);

  if (showHint) {
    if (GameObject* molds = moldHolder.get()) {
      if (SwipeHintImage* hand = kStep.Hand()) {
        hand->ChangeHandPos(molds->transform().position() - Vec3{kMoldHintOffsetX, 0, 0}, kHintFlashes);
      }
    }
  }
  if (Transform* stand = eggHolder.get()) stand->gameObject().SetActive(false);
}

Sequence ColoringFirstStep::MoveMoldToEgg(Ref<AttachableMold> moldRef) {
  AttachableMold* mold = moldRef.get();
  Egg* egg = currentEgg.get();
  if (mold == nullptr || egg == nullptr) co_return;  // checked by the tap a moment ago
  Transform& t = mold->transform();

  if (mold->attachedToEgg) {
    mold->attachedToEgg = false;
    GameObject* molds = moldHolder.get();
    if (molds != nullptr) {
      t.SetParent(&molds->transform(), true);
    } else {
      kStep.Log("moldHolder is not set, so the mold stays where it is");
    }
    if (mold->moldPos == MoldPos::bottom) {
      if (molds != nullptr) DOLocalMove(t, mold->startLocalPos, kMoldMoveSeconds);
      egg->hasBottomcover = false;
      egg->bootomMold = nullptr;
    } else {
      if (molds != nullptr) DOLocalJump(t, mold->startLocalPos, kDetachUpperJumpPower, 1, kMoldMoveSeconds);
      egg->hasUpperCover = false;
      egg->upperMold = nullptr;
    }
  } else {
    t.SetParent(&egg->transform(), true);
    if (mold->moldPos == MoldPos::bottom) {
      if (GameObject* place = egg->bottomHolder.get()) {
        DOMove(t, place->transform().position(), kMoldMoveSeconds);
      } else {
        kStep.Log("the egg has no bottomHolder, so the mold stays where it is");
      }
      egg->hasBottomcover = true;
      egg->bootomMold = *mold;
    } else {
      if (GameObject* place = egg->upperHolder.get()) {
        DOJump(t, place->transform().position(), kAttachUpperJumpPower, 1, kMoldMoveSeconds);
      } else {
        kStep.Log("the egg has no upperHolder, so the mold stays where it is");
      }
      egg->hasUpperCover = true;
      egg->upperMold = *mold;
    }
    mold->attachedToEgg = true;
  }
  co_await Wait(kMoldMoveSeconds);

  if (showHint) kStep.StopHand();
  // Once the step is closed the input stays off: the move only finishes its animation.
  if (!stepStopped) isPlaying = true;
}

Sequence ColoringFirstStep::SafeWait() {
  // From here on no tap counts, whatever dip or mold move is still running.
  stepStopped = true;

  // Molds home in the order bottom, then upper; each waits for its own move.
  auto sendHome = [this](Ref<AttachableMold> moldRef, const char* field) {
    AttachableMold* mold = moldRef.get();
    GameObject* molds = moldHolder.get();
    if (mold == nullptr || molds == nullptr) {
      kStep.Log(std::string("the egg's ") + field + " or the mold set is gone, so that mold stays where it is");
      return false;
    }
    Transform& t = mold->transform();
    t.SetParent(&molds->transform(), true);
    DOLocalMove(t, mold->startLocalPos, kMoldHomeSeconds);
    return true;
  };
  Egg* egg = currentEgg.get();
  if (egg != nullptr && egg->hasBottomcover && sendHome(egg->bootomMold, "bootomMold")) {
    co_await Wait(kMoldHomeSeconds);
  }
  egg = currentEgg.get();
  if (egg != nullptr && egg->hasUpperCover && sendHome(egg->upperMold, "upperMold")) {
    co_await Wait(kMoldHomeSeconds);
  }

  egg = currentEgg.get();
  if (egg != nullptr) {
    DOKill(egg->transform());  // a dip's jump still in flight would pull the egg back
    DOMove(egg->transform(), kSprayPlace, kEggToSpraySeconds);
  } else {
    kStep.Log("there is no egg to take to the spray place");
  }
  if (GameObject* molds = moldHolder.get()) {
    DOMoveX(molds->transform(), kMoldSetAwayX, kSetsAwaySeconds);
  } else {
    kStep.Log("moldHolder is not set, so no mold set slides away");
  }
  if (Transform* containers = colorContainerHolder.get()) {
    DOMoveX(*containers, kContainersAwayX, kSetsAwaySeconds);
  } else {
    kStep.Log("colorContainerHolder is not set, so the containers stay");
  }
  co_await Wait(kCloseWaitSeconds);

  isPlaying = false;
}

}  // namespace egg
