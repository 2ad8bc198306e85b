// A mold of a level's mold set: it clicks onto the upper or the lower half of the egg in the
// colouring step and shields that half from the paint of the next dips.
#pragma once

#include <cstdint>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace egg {

// Which half of the egg a mold covers.
enum class MoldPos : int32_t {
  upper = 0,
  bottom = 1,
};

class AttachableMold : public Component {
  EGG_COMPONENT(AttachableMold)

  MoldPos moldPos = MoldPos::upper;  // design-time: the half of the egg this mold covers
  bool attachedToEgg = false;        // sits on the egg now; the colouring step sets and clears it
  Vec3 startLocalPos;                // local position in the mold set (world units), taken on the first frame

  void Start() override;

  // The local position the mold returns to when it is taken off the egg.
  Vec3 GetStartLocal() const { return startLocalPos; }
};

}  // namespace egg
