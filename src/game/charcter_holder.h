// The customer behind the door in the finale. Its behaviour arrives with the finale work;
// the stage machine already holds a reference to it.
#pragma once

#include "platform/scene/engine.h"

namespace egg {

class CharcterHolder : public Component {
  EGG_COMPONENT(CharcterHolder)
};

}  // namespace egg
