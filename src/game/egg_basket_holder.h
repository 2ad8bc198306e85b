// The basket of the finale, with its egg places. Its delivery behaviour arrives with the
// finale work; the stage machine already holds a reference to it.
#pragma once

#include <vector>

#include "platform/scene/engine.h"

namespace egg {

class EggBasketHolder : public Component {
  EGG_COMPONENT(EggBasketHolder)
  std::vector<Ref<Transform>> eggsPosition;  // the basket's egg places
};

}  // namespace egg
