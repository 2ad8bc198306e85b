// The spray step: the level's cover mold slides in beside the egg, a tap on it closes the two
// halves around the egg, the egg rises and spins, and then the spray gun follows the held
// finger, turning with it and painting until the Next button closes the step.
#pragma once

#include "platform/math/vec.h"
#include "platform/camera/camera.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace egg {

class AirPrush;
class Egg;
class MoldCoverHolder;

// Closed -> waiting for the covering tap (isPlaying from 0.65 s after opening) -> covering
// (1.75 s, taps ignored; moldCovered after 1 s) -> spraying (press or hold sprays and moves
// the gun, release stops) -> closed after Next (moldCovered stays true).
class SpraySecondStep : public Component {
  EGG_COMPONENT(SpraySecondStep)
  bool isPlaying = false;               // the step handles the pointer
  Ref<Camera> mainCamera;               // design-time: tap ray, finger mapping, closing turn; main camera when unset
  int containerLayer = ~0;              // design-time: layer mask of the covering tap (the cover group's colliders)
  Ref<MoldCoverHolder> moldCoverHolder; // the level's cover group, set by SetSprayMold
  Ref<AirPrush> sprayHolder;            // design-time: the spray gun
  Vec4 xyRanges{-1.5f, 1.5f, 0, 0};     // design-time: finger world x at gun yaw 75 (x) and 32 (y) degrees; z, w unused
  bool moldCovered = false;             // the covers are on the egg; the pointer now sprays
  RaycastHit hit;                       // result of the last tap ray
  float castDistance = 10;              // world units: depth of the finger-to-gun mapping; measured as covers close
  Vec3 newPos;                          // last world point under the finger
  bool sprayStarted = false;            // the gun is spraying
  Ref<Egg> currentEgg;                  // the level's egg
  bool showHint = false;                // show the tutorial hand (hint levels)

  void Start() override;
  // The pointer, while isPlaying: the covering tap, then spraying.
  void Update() override;

  // The level's cover group and paint colour (the gun's brush and particles take it).
  void SetSprayMold(MoldCoverHolder& value, Color sprayColor);
  // Opens the step for `egg`: StartWait, and the egg's renderer turns to its spray angle.
  void StartStepPlaying(Egg& egg, bool hint);
  // Closes the step: the covers fly off, the sprayed look shows, the gun leaves, the egg
  // stops spinning and the camera turns to (8, 180, 0) for the decoration step.
  void StopStepPlaying();

  // --- Timed sequences ---
  // 0.65 s, then the cover group slides to x -1.25 over 0.75 s and taps count; 0.75 s later
  // the hand flashes over it on hint levels.
  Sequence StartWait();
  // From the covering tap: after 1 s the covers count as on and the gun slides to x 0 over
  // 0.65 s; 0.75 s later spraying begins (the temporary copy shows, the egg spins).
  Sequence CoverGotoEgg();
  // 1.05 s after the close: the gun stopped and the input off once more, in case a press
  // that closed the step was still spraying.
  Sequence SafeWait();

 private:
  void BeginSpraying();
  // Follows the finger at castDistance and turns the gun with its world x.
  void AimGun();
};

}  // namespace egg
