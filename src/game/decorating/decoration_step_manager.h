// The decoration step: the level's top decoration sweeps to and fro along world x over the
// egg, and a tap while it is close enough to x = 0 places it on the egg's decoration point;
// a tap outside that window is a miss and the sweep goes on.
#pragma once

#include "platform/math/vec.h"
#include "platform/scene/engine.h"
#include "platform/scene/event.h"

namespace egg {

class Egg;

// Closed -> waiting 1.05 s -> sweeping (isPlaying; misses stay here) -> placed (the
// decoration glides 1 s onto the egg) -> done (1 s after the placement the Next button shows).
class DecorationStep_Manager : public Component {
  EGG_COMPONENT(DecorationStep_Manager)
  bool isPlaying = false;                    // the decoration sweeps and taps are judged
  Ref<GameObject> decorationTopHolder;       // the level's top decoration, set by the level builder; switched on here
  float posThreshold = 0.5f;                 // world units: half-width of the placing window around x = 0
  Vec2 decorationMoveRange{-1.5f, 1.5f};     // world x of the two ends of the sweep (x: left end, y: right end)
  Ref<Egg> currentEgg;                       // the level's egg
  bool showHint = false;                     // show the tutorial hand (hint levels)
  Event<> onMiss;                            // design-time: called after each miss (the scene's flash and shake)

  // Judges a tap when the step is sweeping, the pointer went down this frame and it is not
  // over a UI element (a HUD button).
  void Update() override;

  // Opens the step: remembers the egg and the hint choice and starts StartWait. The stage
  // machine does the same three things itself.
  void StartStepPlaying(Egg& egg, bool hintValue);
  void SetTopHolder(GameObject& value) { decorationTopHolder = value; }
  // A tap: strictly inside (-posThreshold, posThreshold) of world x = 0 places the decoration,
  // anywhere else (the edges included) is a miss.
  void MousePressed();

  // --- Timed sequences ---
  // 1.05 s, then the decoration is shown, taps count, the hand flashes on hint levels and
  // the sweep starts.
  Sequence StartWait();
  // Right end to left end in 1 s, back in 1 s, frame by frame, while isPlaying; only the
  // decoration's world x is written. Ends at the first check that finds isPlaying false.
  Sequence MoveHolderInRange();
  // 1 s after a placement: the egg's closing turn, "placing", the Next button (and the hand
  // on it on hint levels).
  Sequence EndWait();
};

}  // namespace egg
