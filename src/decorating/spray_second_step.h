// The spray step: the cover mold closes around the egg and the gun paints over it.
// This file holds the fields and the operations the stage machine and the level builder
// use; covering and spraying arrive with the play-steps work.
#pragma once

#include "platform/math/vec.h"
#include "platform/physics/camera.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace egg {

class Egg;
class MoldCoverHolder;

class SpraySecondStep : public Component {
  EGG_COMPONENT(SpraySecondStep)
  bool isPlaying = false;               // the step handles the pointer
  Ref<Camera> mainCamera;               // camera of the tap ray and finger mapping
  int containerLayer = ~0;              // layer mask of the covering tap
  Ref<MoldCoverHolder> moldCoverHolder; // the level's cover group
  Vec4 xyRanges{-1.5f, 1.5f, 0, 0};     // world-x range of the gun mapped onto its turn (x, y used)
  bool moldCovered = false;             // the covers are on; the pointer now sprays
  RaycastHit hit;                       // result of the last tap ray
  float castDistance = 10;              // world units from the camera where the gun follows the finger
  Vec3 newPos;                          // last world point under the finger
  bool sprayStarted = false;            // the gun is spraying
  Ref<Egg> currentEgg;                  // the level's egg
  bool showHint = false;                // show the tutorial hand
  Color sprayColor = Color::White();    // the level's paint colour, given with the cover group

  void Start() override;
  void SetSprayMold(MoldCoverHolder& value, Color color);
  void StartStepPlaying(Egg& egg, bool hint);
  void StopStepPlaying();
  Sequence StartWait();
};

}  // namespace egg
