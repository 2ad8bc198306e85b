// The stand the egg sits on while it is sprayed and decorated: a tall cup on a stem that rises
// out of the table under the spray place once the covered egg has risen there, follows the
// bare egg down as it sinks for the decoration, holding it by its foot, and sinks back into
// the table as the egg leaves the place (its hop into the basket), so the egg never hangs in
// mid-air. Drawn only: no collider, so the gun's ray
// and the paint mist never meet it.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace egg {
class SpraySecondStep;
}

namespace egg::content {

class SprayStand final : public Component {
  EGG_COMPONENT(SprayStand)
  Ref<SpraySecondStep> step;  // whose covered egg it holds
  float raisedY = 6.1f;       // world height of the cup when up, under the covered egg
  float footToCup = 1.22f;    // the bare egg's root above the cup that holds it by its foot
  float heldAboveY = 4.5f;    // a bare egg above the stand is held from this height up
  float loweredY = 0;         // world height of the cup when down, inside the table
  float eggUpY = 6.0f;        // the egg counts as risen to the spray place above this
  float speed = 14;           // world units a second

  void LateUpdate() override;
};

}  // namespace egg::content
