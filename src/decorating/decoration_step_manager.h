// The decoration step: the top decoration sweeps over the egg and a timed tap places it.
// This file holds the fields and the start operations the stage machine and the level
// builder use; the sweep and the judging of taps arrive with the play-steps work.
#pragma once

#include "platform/math/vec.h"
#include "platform/scene/engine.h"

namespace egg {

class Egg;

class DecorationStep_Manager : public Component {
  EGG_COMPONENT(DecorationStep_Manager)
  bool isPlaying = false;                    // the decoration sweeps and taps are judged
  Ref<GameObject> decorationTopHolder;       // the level's top decoration, set by the level builder
  float posThreshold = 0.5f;                 // world units: half-width of the placing window at x = 0
  Vec2 decorationMoveRange{-1.5f, 1.5f};     // world x of the two ends of the sweep
  Ref<Egg> currentEgg;                       // the level's egg
  bool showHint = false;                     // show the tutorial hand

  void StartStepPlaying(Egg& egg, bool hintValue);
  void SetTopHolder(GameObject& value) { decorationTopHolder = value; }
  Sequence StartWait();
};

}  // namespace egg
