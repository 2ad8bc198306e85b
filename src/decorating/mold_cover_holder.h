// The root of a level's cover mold group: its two halves close around the egg in the spray
// step. Holds the halves for now; their animations arrive with the spray-step work.
#pragma once

#include "platform/scene/engine.h"

namespace egg {

class MoldCoverHolder : public Component {
  EGG_COMPONENT(MoldCoverHolder)
  Ref<GameObject> upperPart;   // the upper half, a child of the group
  Ref<GameObject> bottomPart;  // the lower half, a child of the group
};

}  // namespace egg
