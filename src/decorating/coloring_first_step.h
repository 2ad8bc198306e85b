// The colouring step: dips into colour pots and molds clicked onto the egg's halves.
// This file holds the fields and the start / stop operations the stage machine and the
// level builder use; dipping, molds and taps arrive with the play-steps work.
#pragma once

#include "platform/physics/camera.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace egg {

class Egg;

class ColoringFirstStep : public Component {
  EGG_COMPONENT(ColoringFirstStep)
  bool isPlaying = false;              // the step accepts taps
  Ref<Camera> mainCamera;              // camera of the tap ray; the main camera when unset
  int containerLayer = ~0;             // layer mask the tap ray can hit (pots and molds)
  Ref<Transform> waitPos1;             // the egg's waiting place between dips
  Ref<Transform> eggHolder;            // the egg's stand at level start
  Ref<GameObject> moldHolder;          // the level's mold set, set by the level builder
  Ref<Transform> colorContainerHolder; // parent of the colour pots
  RaycastHit hit;                      // result of the last tap ray
  bool inContaner = true;              // no pot tapped yet this level
  bool nextButtonActivated = false;    // this step has shown the Next button
  Ref<Egg> currentEgg;                 // the level's egg
  bool showHint = false;               // show the tutorial hand

  void Start() override;
  void StartStepPlaying(Egg& egg, bool hint);
  void StopStepPlaying();
  void SetSelectingMolds(GameObject& t) { moldHolder = t; }
  // Closes the step: molds back to the set, the egg on to the spray place.
  Sequence SafeWait();
};

}  // namespace egg
