// UI loop effects: components that make a UI element draw the eye by rocking it (UIShaker),
// pulsing it (UIPulsingEffect), spinning it in (UIRotateScale), flipping sprites over it while
// it fades (UITextureAnimate), swelling it to a size and back (UIExpand) or turning it
// (UIRotateConstant). Each runs by itself from its engine callbacks; docs/visual-feedback.md
// tells each one's frames.
//
// Frame pattern of the phases (UIShaker, UIPulsingEffect, UIExpand): a phase of length T runs
// frames while its clock t, before the frame's increment, is below T; each frame adds the
// frame's duration to t first and then writes the blend at clamp(t / T, 0, 1), so a phase ends
// exactly on its target and the next one starts in the next frame. A phase with T <= 0 is
// skipped. The wait between cycles is one wait object, made when the component is enabled and
// reused by every cycle, so a cycle allocates nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/sprite.h"
#include "platform/scene/component.h"
#include "platform/sequence/sequence.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "game/effects/ui_effect.h"

namespace egg {

// Rocks its element about z: 0 → fromAngle → toAngle → 0, then `delay` at rest, for ever, in
// real time (it rocks on while game time is stopped).
class UIShaker : public Component, public IUiEffect {
  EGG_COMPONENT(UIShaker)
  float duration = 0;          // seconds of one rocking cycle (a quarter, a half, a quarter)
  float delay = 0;             // seconds of real time at rest between cycles
  float fromAngle = 0;         // degrees about z, first extreme
  float toAngle = 0;           // degrees about z, second extreme
  bool startAutomaticly = false;  // start whenever the component is enabled

  void OnEnable() override;
  void OnDisable() override;
  // Stops the stored run and puts the element straight (identity world rotation).
  void PauseEffect() override;
  // Starts a new run (a run already going goes on too) and stores its handle.
  void StartEffect() override;

 private:
  WaitAwaiter delayWait = WaitRealtime(0);  // built when enabled, reused by every cycle
  SequenceHandle effectCorotine;           // the run PauseEffect stops
  Sequence StartRotate();
};

// Swells its element to scaleMultiplier and back, then waits `delay`, for ever, in game time.
// The scale is written as an absolute value: the element's rest scale is 1.
class UIPulsingEffect : public Component, public IUiEffect {
  EGG_COMPONENT(UIPulsingEffect)
  float duration = 0;          // seconds of one pulse (swell plus shrink)
  float delay = 0;             // seconds of game time between pulses
  float scaleMultiplier = 1.15f;  // peak uniform scale
  bool startAutomaticly = false;

  void OnEnable() override;
  void OnDisable() override;
  // Stops the stored run and puts the element back to scale (1, 1, 1).
  void PauseEffect() override;
  void StartEffect() override;
  // The new duration counts from the running pulse's next phase; the new delay from the next
  // time the component is enabled (the wait is built then).
  void ChangeDuration(float newDuration, float newDelay);

 private:
  WaitAwaiter delayWait = Wait(0);
  SequenceHandle effectCorotine;
  Sequence StartRotate();
};

// Spins `image`'s rectangle in while it grows from nothing, once per enabling, in game time:
// each frame it turns by dt × (T − t) × 500 degrees and takes the scale t / T, then t += dt
// (so its last scale is (T − dt) / T, not 1).
class UIRotateScale : public Component, public IUiEffect {
  EGG_COMPONENT(UIRotateScale)
  float duration = 1.5f;  // seconds of the spin-in
  Ref<Image> image;       // the element whose rectangle spins and grows

  void OnEnable() override;
  void OnDisable() override;
  // Stops the stored run; the element keeps its rotation and scale.
  void PauseEffect() override;
  void StartEffect() override;

 private:
  SequenceHandle effectCorotine;
  Sequence AnimatTxture();
};

// A flip-book: shows `sprites` in turn in `image`, one per frame, while the image fades from
// white to clear over `duration` (game time), then switches its own object off. Every
// enabling starts a run; the sprite cycle goes on where the last run stopped.
class UITextureAnimate : public Component, public IUiEffect {
  EGG_COMPONENT(UITextureAnimate)
  std::vector<std::shared_ptr<Sprite>> sprites;  // the frames
  float duration = 1.5f;  // seconds of one run
  Ref<Image> image;       // shows the frames

  void OnEnable() override;
  // Ends the flip-book at once as a finished run would: the image is left clear and the
  // object switched off, so a paused sparkle never hangs half-faded on the screen.
  void PauseEffect() override;
  // Starts a new run (no handle is kept).
  void StartEffect() override;
  int currentFrame() const { return currentNumber; }

 private:
  int currentNumber = 0;  // the next frame; kept across runs
  Sequence AnimatTxture();
};

// Swells its element from the scale it has when enabled (S0) to `toSize` and back, then waits
// `delay`, for ever, in game time.
class UIExpand : public Component {
  EGG_COMPONENT(UIExpand)
  float duration = 0;  // seconds of the expand, and again of the return
  float delay = 0;     // seconds of game time between cycles
  Vec3 toSize;         // the local scale at the peak

  void OnEnable() override;

 private:
  WaitAwaiter delayWait = Wait(0);
  Sequence StartResize();
};

// Turns `rectTransform` about z at `speed` degrees per second of game time, every frame.
class UIRotateConstant : public Component {
  EGG_COMPONENT(UIRotateConstant)
  Ref<RectTransform> rectTransform;  // the element that turns
  float speed = 10;                  // degrees per second, about z

  void Update() override;
};

}  // namespace egg
