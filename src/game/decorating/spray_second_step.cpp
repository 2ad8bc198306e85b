// SpraySecondStep: the cover group's arrival, the covering tap, the gun under the finger and
// the close of the step. A press on a HUD button counts as a press here too (the step makes
// no UI test), so the Next press itself sprays until its release closes the step. A missing
// manager or reference logs one line and the step goes on without it.
#include "game/decorating/spray_second_step.h"

#include <string>

#include "game/decorating/step_support.h"
#include "game/decorating/air_prush.h"
#include "game/decorating/egg.h"
#include "game/decorating/mold_cover_holder.h"
#include "platform/haptics/vibration.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/tween.h"
#include "game/hud/swipe_hint_image.h"

namespace egg {

namespace {

constexpr float kTapRayLength = 100;          // world units
constexpr int kCoverTapPulseMilliseconds = 25;
constexpr int kSprayPulseMilliseconds = 5;    // every frame the finger sprays

// Opening: the cover group slides in beside the egg.
constexpr float kOpenDelaySeconds = 0.65f;
constexpr float kCoverInX = -1.25f;           // world x of the cover group, waiting for the tap
constexpr float kCoverInSeconds = 0.75f;
constexpr int kCoverHintFlashes = 6;

// Covering: the halves close (MoldCoverHolder), then the gun comes in.
constexpr float kCoveredAfterSeconds = 1;
constexpr float kGunInX = 0;
constexpr float kGunInSeconds = 0.65f;
constexpr float kSprayReadyAfterSeconds = 0.75f;
constexpr float kSwipeHintY = 0;              // anchored y of the left-right hint

// The gun's turn: yaw 75 degrees at xyRanges.x, 32 at xyRanges.y, pitch and roll fixed.
constexpr float kYawAtRangeStart = 75;
constexpr float kYawAtRangeEnd = 32;
constexpr float kGunPitch = 24;
constexpr float kGunRoll = -7;

// Closing.
constexpr float kGunOutX = 10;
constexpr float kGunOutSeconds = 1;
constexpr Vec3 kDecorationCameraEuler{8, 180, 0};
constexpr float kCameraTurnSeconds = 0.5f;
constexpr float kSafeWaitSeconds = 1.05f;

constexpr StepSupport kStep{"SpraySecondStep"};

// Fraction of `value` between a and b, clamped to [0, 1]; 0 when a and b are equal.
float InverseLerp(float a, float b, float value) { return a == b ? 0.0f : Clamp01((value - a) / (b - a)); }

}  // namespace

void SpraySecondStep::Start() {
  if (!mainCamera) mainCamera = Camera::main();
}

void SpraySecondStep::SetSprayMold(MoldCoverHolder& value, Color sprayColor) {
  moldCoverHolder = value;
  if (AirPrush* gun = sprayHolder.get()) {
    gun->ChangebrushColor(sprayColor);
    gun->ChangeSprayColor(sprayColor);
  } else {
    kStep.Log("sprayHolder is not set, so the spray colour reaches no gun");
  }
}

void SpraySecondStep::StartStepPlaying(Egg& egg, bool hint) {
  currentEgg = egg;
  showHint = hint;
  StartCoroutine(StartWait());
  egg.ResetRenderEggRotation();
}

// ---------------------------------------------------------------------------
// The pointer

void SpraySecondStep::Update() {
  if (!isPlaying) return;
  const bool pressed = Input::GetMouseButtonDown(0);

  if (pressed && moldCovered) BeginSpraying();

  if (pressed && !moldCovered) {
    Camera* camera = mainCamera.get();
    if (camera == nullptr) {
      kStep.Log("there is no camera for the tap ray, so the tap is ignored");
    } else if (Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), hit, kTapRayLength,
                                containerLayer)) {
      Vibration::Vibrate(kCoverTapPulseMilliseconds);
      isPlaying = false;
      if (MoldCoverHolder* holder = moldCoverHolder.get(); holder != nullptr && currentEgg) {
        holder->StartCoroutine(holder->StartGotoEggAnim(currentEgg));
      } else {
        kStep.Log("the cover group or the egg is missing, so nothing closes around the egg");
      }
      kStep.PlaySound("pop");
      StartCoroutine(CoverGotoEgg());
      if (showHint) kStep.StopHand();
    }
  }

  if (Input::GetMouseButton(0) && moldCovered) {
    if (!sprayStarted) BeginSpraying();
    Vibration::Vibrate(kSprayPulseMilliseconds);
    AimGun();
  }

  if (Input::GetMouseButtonUp(0) && moldCovered) {
    sprayStarted = false;
    if (AirPrush* gun = sprayHolder.get()) gun->StopSpray();
  }
}

void SpraySecondStep::BeginSpraying() {
  sprayStarted = true;
  if (AirPrush* gun = sprayHolder.get()) {
    gun->StartSpray();
  } else {
    kStep.Log("sprayHolder is not set, so nothing sprays");
  }
  if (showHint) kStep.StopHand();
}

void SpraySecondStep::AimGun() {
  Camera* camera = mainCamera.get();
  if (camera == nullptr) return;  // logged with the covering tap, which needed it first
  const Vec3 finger = Input::mousePosition();
  newPos = camera->ScreenToWorldPoint({finger.x, finger.y, castDistance});
  AirPrush* gun = sprayHolder.get();
  if (gun == nullptr) return;
  Transform& t = gun->transform();
  t.SetPosition({newPos.x, newPos.y, t.position().z});
  const float turn = InverseLerp(xyRanges.x, xyRanges.y, newPos.x);
  const float yaw = kYawAtRangeStart + (kYawAtRangeEnd - kYawAtRangeStart) * turn;
  t.SetRotation(Quat::Euler(kGunPitch, yaw, kGunRoll));
}

// ---------------------------------------------------------------------------
// Closing

void SpraySecondStep::StopStepPlaying() {
  MoldCoverHolder* holder = moldCoverHolder.get();
  Egg* egg = currentEgg.get();
  if (holder != nullptr && egg != nullptr) {
    holder->StartCoroutine(holder->LeaveEggAnim(*egg));
  } else {
    kStep.Log("the cover group or the egg is missing, so nothing is uncovered");
  }
  if (egg != nullptr) egg->EndSprayStep();
  AirPrush* gun = sprayHolder.get();
  if (gun != nullptr) DOMoveX(gun->transform(), kGunOutX, kGunOutSeconds);
  if (egg != nullptr) egg->DisableRotation();
  isPlaying = false;
  sprayStarted = false;
  if (gun != nullptr) gun->StopSpray();
  if (Camera* camera = mainCamera.get()) {
    DORotate(camera->transform(), kDecorationCameraEuler, kCameraTurnSeconds);
  } else {
    kStep.Log("there is no camera to turn for the decoration step");
  }
  StartCoroutine(SafeWait());
}

// ---------------------------------------------------------------------------
// Timed sequences

Sequence SpraySecondStep::StartWait() {
  co_await Wait(kOpenDelaySeconds);

  if (MoldCoverHolder* holder = moldCoverHolder.get()) {
    DOMoveX(holder->transform(), kCoverInX, kCoverInSeconds);
  } else {
    kStep.Log("moldCoverHolder is not set, so no cover group comes in");
  }
  isPlaying = true;
  co_await Wait(kCoverInSeconds);

  if (showHint) {
    if (MoldCoverHolder* holder = moldCoverHolder.get()) {
      if (SwipeHintImage* hand = kStep.Hand()) hand->ChangeHandPos(holder->transform().position(), kCoverHintFlashes);
    }
  }
}

Sequence SpraySecondStep::CoverGotoEgg() {
  co_await Wait(kCoveredAfterSeconds);

  moldCovered = true;
  if (AirPrush* gun = sprayHolder.get()) {
    DOMoveX(gun->transform(), kGunInX, kGunInSeconds);
  } else {
    kStep.Log("sprayHolder is not set, so no gun comes in");
  }
  co_await Wait(kSprayReadyAfterSeconds);

  Camera* camera = mainCamera.get();
  AirPrush* gun = sprayHolder.get();
  if (camera != nullptr && gun != nullptr) {
    castDistance = Distance(camera->transform().position(), gun->transform().position());
  }
  Egg* egg = currentEgg.get();
  if (egg != nullptr) egg->SetTepObjecsAsSame();
  isPlaying = true;
  if (egg != nullptr) egg->EnableRotation();
  if (showHint) {
    if (SwipeHintImage* hand = kStep.Hand()) hand->SwipeLeftRight(kSwipeHintY);
  }
}

Sequence SpraySecondStep::SafeWait() {
  co_await Wait(kSafeWaitSeconds);
  if (AirPrush* gun = sprayHolder.get()) gun->StopSpray();
  isPlaying = false;
}

}  // namespace egg
