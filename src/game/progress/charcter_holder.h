// The customer's spot behind the finale's door: on its first frame it creates one customer,
// drawn at random from its templates, and later starts the customer's entrance and hands
// the finale the customer's hand.
#pragma once

#include <vector>

#include "platform/anim/animator.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg {

class CharcterModel;

class CharcterHolder : public Component {
  EGG_COMPONENT(CharcterHolder)
  std::vector<Ref<GameObject>> charcterPrefabs;  // design-time: customer templates; each root has a CharcterModel and an Animator
  Ref<Animator> charcterAnimator;                // the created customer's animation controller
  Ref<CharcterModel> charcterModel;              // the created customer

  // Creates the customer: a random template, instantiated as a child of this object.
  void Start() override;
  // charcterModel's handHolder; nullptr (with a log line) when there is none.
  Transform* GetHandTransform() const;
  // The customer's entrance: fires the trigger "start" on charcterAnimator.
  void MoveCharcter();
};

}  // namespace egg
