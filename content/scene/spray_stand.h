// The stand the egg sits on while it is sprayed: a tall cup on a stem that rises out of the
// table under the spray place once the covered egg has risen there, and sinks back as the egg
// leaves it, so the egg is never sprayed in mid-air. Drawn only: no collider, so the gun's ray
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
  float loweredY = 0;         // world height of the cup when down, inside the table
  float eggUpY = 6.0f;        // the egg counts as risen to the spray place above this
  float speed = 14;           // world units a second

  void LateUpdate() override;
};

}  // namespace egg::content
