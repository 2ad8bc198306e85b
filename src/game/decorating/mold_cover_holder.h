// The root of a level's cover mold group: its two halves close around the egg when the spray
// step's covering tap lands (the upper half flips up and jumps onto the egg, the lower half
// swings in underneath) and fly off to either side when the step closes.
#pragma once

#include "platform/scene/engine.h"

namespace egg {

class Egg;

class MoldCoverHolder : public Component {
  EGG_COMPONENT(MoldCoverHolder)
  Ref<GameObject> upperPart;   // design-time: the upper half, a child of the group
  Ref<GameObject> bottomPart;  // design-time: the lower half, a child of the group

  // Starts StartGotoEggAnim(egg) on this holder.
  void GotoEgg(Egg& egg);
  // Starts LeaveEggAnim(egg) on this holder.
  void LeaveEgg(Egg& egg);

  // --- Timed sequences ---
  // The covering, 2.25 s: the halves close around the egg in 1.6 s (upper flip 0.25 s,
  // jump onto upperHolderSpray; lower half along a two-point path in 1 s), then the group
  // joins the egg and the egg rises to (0, 7.5, -7.5) over 0.65 s.
  Sequence StartGotoEggAnim(Ref<Egg> egg);
  // The uncovering, 1.95 s: the group leaves the egg for the egg's parent, the halves part
  // by 2 along their up in 0.55 s; from 0.4 s the egg sinks 2.5 and the halves fly 10 to
  // either side over 1.55 s; then the group is switched off.
  Sequence LeaveEggAnim(Ref<Egg> egg);
};

}  // namespace egg
