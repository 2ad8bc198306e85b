// The customer's delight when the egg reaches their hand: a happy face in a bubble over their
// head, blinking a few times and fading (a different face each time), and a warm glow that
// lights up behind the egg. Both face the camera. The customer templates carry them, hidden
// until the hand holds something.
#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"

namespace egg::content::finale {

// Shows `show` once `hand` holds a child (the delivered egg), then switches itself off.
class ShowWhenHolding final : public Component {
  EGG_COMPONENT(ShowWhenHolding)
  Ref<Transform> hand;
  std::vector<Ref<GameObject>> show;

  void LateUpdate() override;
};

// Adds the bubble to `body` and the glow beside the hand anchor `hand` (a child of the right
// arm), hidden, and the switch on `root`.
void AddDelight(GameObject& root, GameObject& body, GameObject& hand);

}  // namespace egg::content::finale
