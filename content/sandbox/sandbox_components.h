// The sandbox's small components: a tap reporter that raycasts from the camera, a spinner
// and the timed sequence that reveals the gift.
#pragma once

#include <string>

#include "platform/physics/physics.h"
#include "platform/scene/engine.h"
#include "platform/sequence/sequence.h"

namespace egg::content::sandbox {

// On the frame the finger goes down, casts a ray from the main camera through the pointer
// and logs "tapped NAME" for the nearest collider's object, or "tapped nothing".
class TapReporter : public Component {
  EGG_COMPONENT(TapReporter)
  float maxDistance = 100;            // world units along the ray
  int layerMask = Physics::kAllLayers;  // layers the ray sees

  void Update() override;
};

// Turns its object about the world's up axis.
class Spinner : public Component {
  EGG_COMPONENT(Spinner)
  float degreesPerSecond = 90;  // degrees per second of game time

  void Update() override;
};

// One second after it is enabled logs "sandbox: one second passed"; after revealDelay
// seconds shows `gift` and logs "sandbox: the gift appeared".
class GiftTimeline : public Component {
  EGG_COMPONENT(GiftTimeline)
  Ref<GameObject> gift;   // hidden at the start, shown by the sequence
  float revealDelay = 2;  // seconds of game time after being enabled

  // Started here rather than in Start so that its times count from the scene load.
  void OnEnable() override;

 private:
  Sequence Reveal();
};

}  // namespace egg::content::sandbox
