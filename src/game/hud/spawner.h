// One coin of the win panel's coin flight: it spins about its z axis from its first frame,
// and after its 1 s drift jumps to the coin counter while shrinking to nothing, with a
// 25 ms vibration. It takes its settings from the registered CoinsCollectSpawner.
#pragma once

#include <cstdint>

#include "platform/math/vec.h"
#include "platform/scene/component.h"
#include "platform/sequence/sequence.h"

namespace egg {

// Sits on the coin template. The coins are not destroyed here: they stay at scale 0 until
// the scene reloads, unless the template also removes itself after a while.
class Spawner : public Component {
  EGG_COMPONENT(Spawner)

  float speed = 15;         // spin about the local z axis, degrees per second
  float Time2 = 0;          // seconds of the jump to the counter
  float JumpPower = 0.1f;   // height of the jump arc, world units
  int32_t numberOfJumps = 1;  // arcs per jump
  Vec3 PointEnd;            // world position the coin jumps to, read on the first frame
  Vec3 euler;               // local Euler angles (degrees) the spin writes back each frame

  // Takes the spawner's settings, starts the spin and schedules the jump after the drift.
  void Start() override;
  void RegisterMethods(MethodTable& table) override;

  // The jump to PointEnd and the shrink to 0, both over Time2, and a 25 ms pulse.
  void transform_pickup();

  // Forever: the local Euler angles plus speed × frame time on z, written back at the end of
  // the frame.
  Sequence rotateNow();
};

}  // namespace egg
