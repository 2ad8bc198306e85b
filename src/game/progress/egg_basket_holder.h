// The finale's basket: on its first frame two random filler eggs are put into places 0 and
// 1; place 2 is kept for the player's egg, which the finale jumps into it.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg {

class EggBasketHolder : public Component {
  EGG_COMPONENT(EggBasketHolder)
  std::vector<Ref<Transform>> eggsPosition;  // design-time, at least 3: egg places; 0 and 1 take filler eggs, 2 the player's egg
  std::vector<Ref<GameObject>> eggsPrefabs;  // design-time, at least 1: the filler egg templates

  // Fills places 0 and 1, each with an independently drawn template.
  void Start() override;
};

}  // namespace egg
