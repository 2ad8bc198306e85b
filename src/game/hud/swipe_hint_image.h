// The tutorial hand of the first levels. The play steps place it over a world point or a HUD
// element, flash it, sweep it and hide it; one hand per scene is reached through `instance`.
// It moves its own rectangle on the hint canvas and tints and scales its picture, a child.
#pragma once

#include <vector>

#include "platform/math/vec.h"
#include "platform/camera/camera.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace egg {

class GameObject;
class HintAnimateCanvas;

// Positions are either anchored positions of `myrect` (canvas units) or world positions of
// `myrect` set to a screen point in pixels. The second kind expects an overlay hint canvas,
// where an element's world position is its pivot in screen pixels.
class SwipeHintImage : public Component {
  EGG_COMPONENT(SwipeHintImage)

  static Ref<SwipeHintImage> instance;  // the registered hand; a second hand logs "hint error" and stays out

  Vec2 moveYRange{-200, 200};                // anchored y (canvas units) of the lower, upper end of a vertical swipe
  Vec2 moveXRange{-125, 125};                // anchored x (canvas units) of the left, right end of a horizontal swipe
  Ref<Image> targetImgRect;                  // the hand picture, a child of this object; design-time
  Ref<Camera> mainCamera;                    // projects world points to screen pixels; the main camera when unset
  SequenceHandle rotine;                     // the hint sequence started last; never cleared
  Ref<CanvasGroup> canvasGroup;              // this object's canvas group, fetched on creation
  Ref<HintAnimateCanvas> hintAnimateCanvas;  // the companion on this object, fetched on creation; nothing uses it
  Color clearcolor{1, 1, 1, 0};              // tint of the invisible hand
  Color whiteColor{1, 1, 1, 0.75f};          // tint of the visible hand: white at 75 % opacity
  bool moveBetween = false;                  // keeps the looping sweeps going; cleared only by EndMovment
  Ref<RectTransform> myrect;                 // this object's rectangle, fetched on creation; the sequences move it

  void Awake() override;
  void Start() override;

  // --- Called by the play steps ---
  // Stops the running hint, shows the hand over the screen point of `posTarget` (world
  // units) and flashes it `flashCounts` times there.
  void ChangeHandPos(Vec3 posTarget, int flashCounts);
  // Once any hint has been started: stops it and hides the picture. Before that, nothing.
  void StopHand();
  // Stops the running hint and sweeps the hand from the right end of moveXRange to the left
  // end and back, at anchored y `yPos`, until EndMovment or another hint stops it.
  void SwipeLeftRight(float yPos);
  // Stops the running hint and flashes the hand `countValue` times at the canvas centre.
  void FlashHand(int countValue);
  // Shows the hand with its pivot at world point `anchorPos` (on the overlay hint canvas:
  // screen pixels, e.g. a HUD element's world position). Stops and starts nothing.
  void ChangeHandPosUI(Vec3 anchorPos);
  // Stops the running hint and flashes the hand `countValue` times where it is.
  void FlashHandInSamePos(int countValue);

  // --- Offered for other hints ---
  // As FlashHand(20).
  void FlashHand();
  // Shows the hand over the screen point of `posTarget` (world units). Stops and starts nothing.
  void ChangeHandPos(Vec3 posTarget);
  // Shows the hand at the target's local-to-world matrix applied to the target's world
  // position. Stops and starts nothing.
  void ChangeHandPos(RectTransform& target);
  // Stop, then swipe forever between the ends of moveYRange (x 0): upwards, downwards.
  void SwipeUp();
  void SwipeDown();
  // Stop, then swipe forever between the ends of moveXRange (y 0): rightwards, leftwards.
  void SwipeRight();
  void SwipeLeft();
  // Stop, then glide through anchored `points` in order until EndMovment. Needs at least two
  // points; with fewer it logs a line and changes nothing.
  void SwipeBetweenPoints(std::vector<Vec2> points);
  // Stop, then swipe between the screen points of world points `a` and `b` until EndMovment.
  void SwipeFromTo(Vec3 a, Vec3 b);
  // Stop, then swipe from `trans1` to `trans2` until EndMovment, following the objects from
  // one swipe to the next.
  void SwipeFromToTransform(GameObject& trans1, GameObject& trans2);
  // Lets the looping sweeps finish.
  void EndMovment();
  // Anchored position (0, 0), tint whiteColor, picture scale (1, 1, 1).
  void ResetHand();

  // --- Timed sequences ---
  // Place at `start` (anchored), Appear, then 1 s glides start -> end -> start while
  // moveBetween, then Vanish.
  Sequence MoveImageLoop(Vec2 start, Vec2 end);
  // Forever: Appear, 0.75 s glide start -> end (anchored), Vanish and swell, back to start.
  Sequence MoveImage(Vec2 start, Vec2 end);
  // Place at the first point, Appear, then 0.75 s glides first to last while moveBetween,
  // then Vanish.
  Sequence MoveImagePoints(std::vector<Vec2> points);
  // Place at screen point `start`; while moveBetween: Appear, 0.75 s glide to `end`, Vanish
  // and swell, back to start.
  Sequence MoveImageGlopalPosition(Vec3 start, Vec3 end);
  // Each cycle projects both objects again and places the hand at the first; then, while
  // moveBetween: Appear, 0.75 s glide to the second, Vanish and swell.
  Sequence MoveImageTransform(Ref<GameObject> trans1, Ref<GameObject> trans2);
  // `count` flashes of about 1.15 s: 0.5 s in, 0.5 s out, 0.15 s unseen. Position and scale
  // stay as they are; the picture ends active and transparent.
  Sequence FlashHandAnim(int count);

 private:
  // The animation blocks the sequences are built from. Each adds the frame time, writes
  // the values at t and waits a frame, while its condition holds; "watching" blocks also
  // end at once when they find moveBetween clear.
  // 0.3 s: clearcolor -> whiteColor, picture scale 0.5 -> 1.
  Sequence Appear(bool watchMoveBetween);
  // 0.5 s: whiteColor -> clearcolor and scale 1 -> 1.3 over the first 0.3 s, then at rest.
  Sequence VanishAndSwell();
  // 0.3 s: whiteColor -> clearcolor, scale unchanged.
  Sequence Vanish();
  // Anchored position p -> q over `seconds`.
  Sequence Glide(Vec2 p, Vec2 q, float seconds, bool watchMoveBetween);
  // World position (screen points) p -> q over `seconds`.
  Sequence GlideScreen(Vec3 p, Vec3 q, float seconds, bool watchMoveBetween);

  void StopRunningHint();
  void ShowPicture();
  void SetPictureColor(Color value);
  void SetPictureScale(float uniform);
  void SetAnchored(Vec2 anchored);
  void SetWorldPosition(Vec3 world);
  // The screen point of `world` through mainCamera; false (with a log line) without a camera.
  bool Project(Vec3 world, Vec3& screen);
};

}  // namespace egg
