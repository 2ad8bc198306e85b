// SwipeHintImage: registration, the hint operations the play steps call, and the hand's
// sequences built from four animation blocks. Each block tests its condition, adds the
// frame time, writes the values at t and waits one frame, so it lasts at least one frame.
#include "game/hud/swipe_hint_image.h"

#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
#include "game/hud/hint_animate_canvas.h"

namespace egg {

Ref<SwipeHintImage> SwipeHintImage::instance;

namespace {

constexpr float kAppearSeconds = 0.3f;
constexpr float kVanishSeconds = 0.3f;
constexpr float kSwellBlendSeconds = 0.3f;  // the swell reaches 1.3 here ...
constexpr float kSwellSeconds = 0.5f;       // ... and rests there until this
constexpr float kSwellScale = 1.3f;
constexpr float kAppearFromScale = 0.5f;
constexpr float kLoopGlideSeconds = 1.0f;   // MoveImageLoop, the sweep used in play
constexpr float kSwipeGlideSeconds = 0.75f;  // every other swipe
// FlashHandAnim multiplies its time by 2, which is 1 / 0.5 s. A change to this length needs the
// same change to that factor.
constexpr float kFlashInSeconds = 0.5f;
constexpr float kFlashOutSeconds = 0.65f;   // fully clear after 0.5 s, then 0.15 s unseen
constexpr int kDefaultFlashes = 20;

void LogHint(const std::string& what) { Debug::Log("SwipeHintImage: " + what); }

}  // namespace

// A second hand leaves `instance` alone but still fetches its own components, so its methods keep
// working for a caller that holds it directly.
void SwipeHintImage::Awake() {
  if (instance) {
    Debug::Log("hint error");
  } else {
    instance = this;
  }
  canvasGroup = GetComponent<CanvasGroup>();
  hintAnimateCanvas = GetComponent<HintAnimateCanvas>();
  myrect = GetComponent<RectTransform>();
}

void SwipeHintImage::Start() {
  // A camera that is already set is kept. Project repeats this lookup for hints that arrive before
  // Start.
  if (!mainCamera) mainCamera = Camera::main();
}

// --- Operations ------------------------------------------------------------------------

void SwipeHintImage::ChangeHandPos(Vec3 posTarget, int flashCounts) {
  // The old sequence has to stop first, because it would go on writing the tint in competition
  // with the new flash. If the projection fails, the hand still flashes, at its previous position.
  StopRunningHint();
  ShowPicture();
  Vec3 screen;
  if (Project(posTarget, screen)) SetWorldPosition(screen);
  rotine = StartCoroutine(FlashHandAnim(flashCounts));
}

void SwipeHintImage::StopHand() {
  // The handle stays set after a sequence has ended by itself, so this test still passes then and
  // the picture is hidden, for instance after the last flash.
  if (!rotine) return;
  StopCoroutine(rotine);
  if (Image* picture = targetImgRect.get()) picture->gameObject().SetActive(false);
}

void SwipeHintImage::SwipeLeftRight(float yPos) {
  StopRunningHint();
  // The flag must be set before the sequence tests it: an earlier EndMovment may have left it
  // false, and the sweep would then appear and vanish without gliding.
  moveBetween = true;
  rotine = StartCoroutine(MoveImageLoop({moveXRange.y, yPos}, {moveXRange.x, yPos}));
  ShowPicture();
}

void SwipeHintImage::FlashHand(int countValue) {
  StopRunningHint();
  ShowPicture();
  SetAnchored({0, 0});
  rotine = StartCoroutine(FlashHandAnim(countValue));
}

void SwipeHintImage::ChangeHandPosUI(Vec3 anchorPos) {
  // A running flash carries on at the new place because it writes only the tint. A running swipe
  // writes the position every frame of its glide and would move the hand away again.
  ShowPicture();
  SetWorldPosition(anchorPos);
}

void SwipeHintImage::FlashHandInSamePos(int countValue) {
  StopRunningHint();
  ShowPicture();
  rotine = StartCoroutine(FlashHandAnim(countValue));
}

void SwipeHintImage::FlashHand() { FlashHand(kDefaultFlashes); }

void SwipeHintImage::ChangeHandPos(Vec3 posTarget) {
  ShowPicture();
  Vec3 screen;
  if (Project(posTarget, screen)) SetWorldPosition(screen);
}

void SwipeHintImage::ChangeHandPos(RectTransform& target) {
  ShowPicture();
  const Transform& t = target.transform();
  SetWorldPosition(t.TransformPoint(t.position()));
}

void SwipeHintImage::SwipeUp() {
  StopRunningHint();
  // MoveImage never reads moveBetween, so EndMovment does not end this swipe or the three that
  // follow. StopHand or a hint that begins with StopRunningHint does.
  rotine = StartCoroutine(MoveImage({0, moveYRange.x}, {0, moveYRange.y}));
  ShowPicture();
}

void SwipeHintImage::SwipeDown() {
  StopRunningHint();
  rotine = StartCoroutine(MoveImage({0, moveYRange.y}, {0, moveYRange.x}));
  ShowPicture();
}

void SwipeHintImage::SwipeRight() {
  StopRunningHint();
  rotine = StartCoroutine(MoveImage({moveXRange.x, 0}, {moveXRange.y, 0}));
  ShowPicture();
}

void SwipeHintImage::SwipeLeft() {
  StopRunningHint();
  rotine = StartCoroutine(MoveImage({moveXRange.y, 0}, {moveXRange.x, 0}));
  ShowPicture();
}

void SwipeHintImage::SwipeBetweenPoints(std::vector<Vec2> points) {
  // The count is checked before StopRunningHint, so a list that is too short leaves the current
  // hint running.
  if (points.size() < 2) {
    LogHint("SwipeBetweenPoints needs at least two points, got " + std::to_string(points.size()) +
            ", so the hand is left as it is");
    return;
  }
  StopRunningHint();
  moveBetween = true;
  // The points are moved into the sequence's own parameter, since they must outlive this call for
  // as long as the glides run.
  rotine = StartCoroutine(MoveImagePoints(std::move(points)));
  ShowPicture();
}

void SwipeHintImage::SwipeFromTo(Vec3 a, Vec3 b) {
  StopRunningHint();
  // The sequences change the picture's tint and never the group's alpha, so an alpha lowered
  // elsewhere would keep the hand faint or unseen during the swipe.
  if (CanvasGroup* group = canvasGroup.get()) {
    group->alpha = 1;
  } else {
    LogHint("there is no CanvasGroup on '" + name() + "', so its opacity is not restored");
  }
  moveBetween = true;
  Vec3 start;
  Vec3 end;
  // Both world points are projected once, so the swipe keeps its screen positions if the camera
  // moves later. SwipeFromToTransform projects again for every swipe.
  if (!Project(a, start) || !Project(b, end)) return;
  rotine = StartCoroutine(MoveImageGlopalPosition(start, end));
  ShowPicture();
}

void SwipeHintImage::SwipeFromToTransform(GameObject& trans1, GameObject& trans2) {
  StopRunningHint();
  if (CanvasGroup* group = canvasGroup.get()) {
    group->alpha = 1;
  } else {
    LogHint("there is no CanvasGroup on '" + name() + "', so its opacity is not restored");
  }
  moveBetween = true;
  // The objects are passed on as Ref, which lets the sequence notice between swipes that one of
  // them has gone.
  rotine = StartCoroutine(MoveImageTransform(trans1, trans2));
  ShowPicture();
}

// This stops no sequence itself. Watching blocks end at their next test of the flag, while a
// fade-out that has begun runs to its end.
void SwipeHintImage::EndMovment() { moveBetween = false; }

void SwipeHintImage::ResetHand() {
  // Stops nothing, so a running hint overwrites whichever of these values it animates.
  SetAnchored({0, 0});
  SetPictureColor(whiteColor);
  SetPictureScale(1);
}

// --- Sequences ---------------------------------------------------------------------------

Sequence SwipeHintImage::MoveImageLoop(Vec2 start, Vec2 end) {
  SetAnchored(start);
  co_await Appear(false);
  // If the flag is cleared during the first glide, that glide ends, the second finds the flag
  // clear and does not move, and the hand fades out where it stopped.
  while (moveBetween) {
    co_await Glide(start, end, kLoopGlideSeconds, true);
    co_await Glide(end, start, kLoopGlideSeconds, true);
  }
  co_await Vanish();
}

Sequence SwipeHintImage::MoveImage(Vec2 start, Vec2 end) {
  for (;;) {
    // One cycle takes about 0.3 + 0.75 + 0.5 = 1.55 s. The return to `start` comes after the
    // fade-out, so the jump back is not seen.
    co_await Appear(false);
    co_await Glide(start, end, kSwipeGlideSeconds, false);
    co_await VanishAndSwell();
    SetAnchored(start);
  }
}

Sequence SwipeHintImage::MoveImagePoints(std::vector<Vec2> points) {
  if (points.empty()) co_return;
  SetAnchored(points.front());
  co_await Appear(false);
  while (moveBetween) {
    // Three points give two glides, 0 to 1 and 1 to 2. The next round starts at point 0 again
    // without a glide back from the last point.
    for (size_t i = 0; i + 1 < points.size(); ++i) co_await Glide(points[i], points[i + 1], kSwipeGlideSeconds, true);
  }
  co_await Vanish();
}

Sequence SwipeHintImage::MoveImageGlopalPosition(Vec3 start, Vec3 end) {
  SetWorldPosition(start);
  while (moveBetween) {
    // Clearing the flag during Appear or the glide cuts that block short, but VanishAndSwell does
    // not watch it, so the hand still ends transparent before the loop stops.
    co_await Appear(true);
    co_await GlideScreen(start, end, kSwipeGlideSeconds, true);
    co_await VanishAndSwell();
    SetWorldPosition(start);
  }
}

Sequence SwipeHintImage::MoveImageTransform(Ref<GameObject> trans1, Ref<GameObject> trans2) {
  for (;;) {
    // Tested again for each swipe, because either object may be destroyed while the previous swipe
    // was waiting on frames.
    if (!trans1 || !trans2) {
      LogHint("an object of SwipeFromToTransform is gone, so the swipe ends");
      co_return;
    }
    Vec3 from;
    Vec3 to;
    if (!Project(trans1->transform().position(), from) || !Project(trans2->transform().position(), to)) co_return;
    SetWorldPosition(from);
    // The blocks below run unwatched, so the flag counts only here: a swipe under way is completed
    // first, which can take about 1.55 s after EndMovment.
    if (!moveBetween) co_return;
    co_await Appear(false);
    co_await GlideScreen(from, to, kSwipeGlideSeconds, false);
    co_await VanishAndSwell();
  }
}

Sequence SwipeHintImage::FlashHandAnim(int count) {
  // A count of zero or less runs no flash and leaves the tint as it was.
  for (int i = 0; i < count; ++i) {
    for (float t = 0; t < kFlashInSeconds;) {
      t += Time::deltaTime();
      SetPictureColor(Lerp(clearcolor, whiteColor, 2 * t));
      co_await NextFrame();
    }
    for (float t = 0; t < kFlashOutSeconds;) {
      t += Time::deltaTime();
      // The factor 2 brings the tint to clear at 0.5 s. For the remaining 0.15 s it exceeds 1,
      // which relies on Lerp stopping at its end value.
      SetPictureColor(Lerp(whiteColor, clearcolor, 2 * t));
      co_await NextFrame();
    }
  }
}

// --- Animation blocks --------------------------------------------------------------------

Sequence SwipeHintImage::Appear(bool watchMoveBetween) {
  for (float t = 0; t < kAppearSeconds && (moveBetween || !watchMoveBetween);) {
    // Time is added before the write so that the last write reaches the end values. With frames of
    // 0.125 s, t is 0.125, 0.25 and 0.375; the last ratio is 1.25, which Lerp holds at 1.
    t += Time::deltaTime();
    SetPictureColor(Lerp(clearcolor, whiteColor, t / kAppearSeconds));
    SetPictureScale(Lerp(kAppearFromScale, 1.0f, t / kAppearSeconds));
    co_await NextFrame();
  }
}

Sequence SwipeHintImage::VanishAndSwell() {
  for (float t = 0; t < kSwellSeconds;) {
    t += Time::deltaTime();
    // The blend divides by 0.3 s although the loop lasts 0.5 s. At 0.15 s the scale is 1.15, and
    // from 0.3 s on the hand rests clear at 1.3.
    SetPictureColor(Lerp(whiteColor, clearcolor, t / kSwellBlendSeconds));
    SetPictureScale(Lerp(1.0f, kSwellScale, t / kSwellBlendSeconds));
    co_await NextFrame();
  }
}

Sequence SwipeHintImage::Vanish() {
  for (float t = 0; t < kVanishSeconds;) {
    t += Time::deltaTime();
    // The fade starts from whiteColor whatever the present tint is. Its callers run Appear
    // unwatched beforehand, so the hand is fully tinted by then and does not jump in opacity.
    SetPictureColor(Lerp(whiteColor, clearcolor, t / kVanishSeconds));
    co_await NextFrame();
  }
}

Sequence SwipeHintImage::Glide(Vec2 p, Vec2 q, float seconds, bool watchMoveBetween) {
  // Without watching, the glide runs its full length even when moveBetween is false, which the
  // vertical and horizontal swipes of MoveImage depend on.
  for (float t = 0; t < seconds && (moveBetween || !watchMoveBetween);) {
    t += Time::deltaTime();
    SetAnchored(Lerp(p, q, t / seconds));
    co_await NextFrame();
  }
}

Sequence SwipeHintImage::GlideScreen(Vec3 p, Vec3 q, float seconds, bool watchMoveBetween) {
  for (float t = 0; t < seconds && (moveBetween || !watchMoveBetween);) {
    t += Time::deltaTime();
    SetWorldPosition(Lerp(p, q, t / seconds));
    co_await NextFrame();
  }
}

// --- Helpers -----------------------------------------------------------------------------

void SwipeHintImage::StopRunningHint() {
  // The handle may belong to a sequence that has already finished, since nothing clears it.
  if (rotine) StopCoroutine(rotine);
}

void SwipeHintImage::ShowPicture() {
  if (Image* picture = targetImgRect.get()) {
    // Switches the picture's object and not this component's own, which carries the sequences.
    picture->gameObject().SetActive(true);
  } else {
    LogHint("targetImgRect is not set on '" + name() + "', so no hand is shown");
  }
}

void SwipeHintImage::SetPictureColor(Color value) {
  if (Image* picture = targetImgRect.get()) picture->color = value;
}

void SwipeHintImage::SetPictureScale(float uniform) {
  if (Image* picture = targetImgRect.get()) picture->transform().SetLocalScale({uniform, uniform, uniform});
}

void SwipeHintImage::SetAnchored(Vec2 anchored) {
  // Position goes to this object's rectangle, while tint and scale go to the child picture, so
  // placing the hand and animating its look do not overwrite each other.
  if (RectTransform* rect = myrect.get()) {
    rect->SetAnchoredPosition(anchored);
  } else {
    LogHint("there is no RectTransform on '" + name() + "', so the hand is not moved");
  }
}

void SwipeHintImage::SetWorldPosition(Vec3 world) {
  if (RectTransform* rect = myrect.get()) {
    rect->SetPosition(world);
  } else {
    LogHint("there is no RectTransform on '" + name() + "', so the hand is not moved");
  }
}

bool SwipeHintImage::Project(Vec3 world, Vec3& screen) {
  // A step may ask for the hand in the scene's first frame, before this component's own.
  if (!mainCamera) mainCamera = Camera::main();
  Camera* camera = mainCamera.get();
  if (camera == nullptr) {
    LogHint("there is no camera to project the hint's world point, so the hand stays where it is");
    return false;
  }
  // `screen` is written only on this path. Callers must check the result before using it, as it is
  // left untouched when there is no camera.
  screen = camera->WorldToScreenPoint(world);
  return true;
}

}  // namespace egg
