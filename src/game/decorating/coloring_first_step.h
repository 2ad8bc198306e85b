// The colouring step: a tap on a colour pot dips the egg into it, a tap on a mold clicks it
// onto (or off) the egg's upper or lower half, so that the two halves can take two colours.
// The first dip sends the stand away, brings the mold set in and shows the Next button.
#pragma once

#include <memory>

#include "platform/camera/camera.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/scene/engine.h"

namespace egg {

class Egg;
class AttachableMold;

class ColoringFirstStep : public Component {
  EGG_COMPONENT(ColoringFirstStep)
  bool isPlaying = false;              // the step accepts taps
  Ref<Camera> mainCamera;              // camera of the tap ray; the main camera when unset
  int containerLayer = ~0;             // layer mask the tap ray can hit (pots and molds)
  Ref<Transform> waitPos1;             // the egg's waiting place between dips (world position)
  Ref<Transform> eggHolder;            // the egg's stand at level start
  Ref<GameObject> moldHolder;          // the level's mold set, set by the level builder
  Ref<Transform> colorContainerHolder; // parent of the colour pots
  RaycastHit hit;                      // result of the last tap ray
  bool inContaner = true;              // no pot tapped yet this level (the stand is still there)
  bool nextButtonActivated = false;    // this step has shown the Next button
  Ref<Egg> currentEgg;                 // the level's egg
  bool showHint = false;               // show the tutorial hand (hint levels)
  // The step has been closed (SafeWait has begun): a dip or mold move still running then
  // finishes its animation but leaves the input off, so no tap counts in the later stages.
  bool stepStopped = false;

  void Start() override;
  void Update() override;

  // Opens the step for `egg`; on hint levels the hand flashes over colour pot 1.
  void StartStepPlaying(Egg& egg, bool hint);
  // Input off, then SafeWait. The stage machine does the same two things itself on Next.
  void StopStepPlaying();
  void SetSelectingMolds(GameObject& t) { moldHolder = t; }

  // --- Timed sequences ---
  // The dip, 1.3 s: 0.5 s jump, 0.15 s down with the splash, colour, 0.15 s up, 0.5 s to
  // waitPos1; then the input is back on and, after the level's first dip, Next is shown.
  Sequence GotoColorContaner(std::shared_ptr<Material> value, Ref<Transform> particlePos);
  // Once per level, from the first pot tap: 0.5 s, then the stand to x -7 and the mold set to
  // x 0 over 1.25 s; then the hand moves next to the mold set and the stand is switched off.
  Sequence MoveEggholder();
  // Attaches `mold` to its half of the egg or takes it back to the mold set, 0.5 s.
  Sequence MoveMoldToEgg(Ref<AttachableMold> mold);
  // Closes the step: attached molds back to the set (0.65 s each), the egg to (0, 4, -10),
  // the mold set to x 17 and the pots to x -15; input off 1 s after the last mold is home.
  Sequence SafeWait();

 private:
  void TapContainer(GameObject& tapped);
  void TapMold(GameObject& tapped);
};

}  // namespace egg
